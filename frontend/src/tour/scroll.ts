// The tour and the preview's scrolling: a target in the preview is brought
// into view before the spot is drawn around it, and the preview gets back
// the scroll it had before the tour.

/** Scrolls the first target inside `area` into the area's view when it is not wholly shown there. */
export function revealInArea(area: HTMLElement, targets: readonly (Element | null | undefined)[]): void {
  const el = targets.find((t): t is Element => !!t && t !== area && area.contains(t));
  if (!el) return;
  const r = el.getBoundingClientRect();
  const a = area.getBoundingClientRect();
  const shown = r.top >= a.top && r.bottom <= a.bottom && r.left >= a.left && r.right <= a.right;
  // At once: the spot is measured right after.
  if (!shown) el.scrollIntoView?.({ block: "nearest", inline: "nearest", behavior: "instant" });
}

/** Notes the area's scroll; the returned function puts it back, again after the next two frames (a redraw in between). */
export function noteScroll(area: HTMLElement): () => void {
  const { scrollTop: top, scrollLeft: left } = area;
  const put = () => {
    area.scrollTop = top;
    area.scrollLeft = left;
  };
  return () => {
    put();
    requestAnimationFrame(() => requestAnimationFrame(put));
  };
}
