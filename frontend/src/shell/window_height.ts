// The window grows to fit the content once at start, and grows or shrinks
// with the advanced settings section when it is opened or closed.
import { windowGetSize, windowSetSize } from "../backend";
import type { FrameElements } from "../dom";
import { startHeightTarget, toggleHeightTarget } from "./window_height_rules";

const WORK_AREA_MIN = 420;

function settingsAreaHeight(el: FrameElements): number {
  return el.cardSettings.getBoundingClientRect().height + el.cardAdvanced.getBoundingClientRect().height;
}

// The page height the content needs, with the working area at least 420 px.
function neededPageHeight(el: FrameElements): number {
  const outside =
    el.menubar.getBoundingClientRect().height +
    el.toolbar.getBoundingClientRect().height +
    el.footer.getBoundingClientRect().height;
  const style = getComputedStyle(el.workArea);
  const padding = parseFloat(style.paddingTop) + parseFloat(style.paddingBottom);
  const previewHeader = el.cardPreview.querySelector(".card-header")?.getBoundingClientRect().height ?? 28;
  const rightNeed = previewHeader + 120 + 8 + settingsAreaHeight(el);
  return outside + padding + Math.max(WORK_AREA_MIN, rightNeed);
}

function setAdvancedCollapsed(el: FrameElements, collapsed: boolean): void {
  el.cardAdvanced.classList.toggle("collapsed", collapsed);
  el.advancedHeader.setAttribute("aria-expanded", String(!collapsed));
}

export function initWindowHeight(el: FrameElements): void {
  let remembered = settingsAreaHeight(el);
  let lockedUntil = 0;

  setAdvancedCollapsed(el, true);

  // Once, after the first layout.
  requestAnimationFrame(() =>
    requestAnimationFrame(async () => {
      try {
        const size = await windowGetSize();
        const chrome = Math.max(0, size.height - window.innerHeight);
        const target = startHeightTarget(neededPageHeight(el) + chrome, size.height);
        if (target !== null) await windowSetSize(size.width, target);
      } catch {
        // the host cannot tell or set its size: keep it
      }
      remembered = settingsAreaHeight(el);
    }),
  );

  window.addEventListener("resize", () => {
    if (Date.now() >= lockedUntil) remembered = settingsAreaHeight(el);
  });

  const toggle = async () => {
    const before = remembered;
    setAdvancedCollapsed(el, !el.cardAdvanced.classList.contains("collapsed"));
    const after = settingsAreaHeight(el);
    const diff = after - before;
    remembered = after;
    lockedUntil = Date.now() + 300;
    window.setTimeout(() => (remembered = settingsAreaHeight(el)), 80);
    try {
      const size = await windowGetSize();
      const target = toggleHeightTarget(size.height, diff);
      if (target !== null) await windowSetSize(size.width, target);
    } catch {
      // keep the window as it is
    }
  };
  el.advancedHeader.addEventListener("click", () => void toggle());
  el.advancedHeader.addEventListener("keydown", (e) => {
    if (e.key === "Enter" || e.key === " ") {
      e.preventDefault();
      void toggle();
    }
  });
}
