// A redraw rebuilds every set card, but the field the user is in must not
// go: destroying it loses the focus, the text, the caret and the selection,
// and a click or Tab that was moving the focus into it lands nowhere. So the
// card that holds the focused field stays in the page: its other parts are
// replaced by the new card's, and the part around the field takes the new
// card's texts, attributes and values, all but the field's own.

interface LiveCard {
  card: HTMLElement;
  field: HTMLInputElement;
  /** The set index the card was drawn for. */
  index: number;
}

/** The card of the preview area that holds the focused input, if any. */
export function findLiveCard(area: HTMLElement): LiveCard | null {
  const field = document.activeElement;
  if (!(field instanceof HTMLInputElement) || !area.contains(field)) return null;
  const card = field.closest<HTMLElement>(".set-card");
  if (!card || card.parentElement !== area) return null;
  const index = Number(card.dataset.set);
  return Number.isInteger(index) ? { card, field, index } : null;
}

/**
 * Shows `cards` in the area with the live card in place of the new card of
 * its index. False, with nothing changed, when the new card is not built
 * like the live one (the caller then replaces every card).
 */
export function placeAroundLive(area: HTMLElement, cards: readonly HTMLElement[], live: LiveCard): boolean {
  const fresh = cards[live.index];
  if (!fresh || !adopt(live.card, fresh, live.field)) return false;
  for (const child of [...area.children]) if (child !== live.card) child.remove();
  live.card.before(...cards.slice(0, live.index));
  live.card.after(...cards.slice(live.index + 1));
  return true;
}

function adopt(old: HTMLElement, fresh: HTMLElement, field: HTMLInputElement): boolean {
  const parts = [...old.children];
  const keep = parts.findIndex((c) => c.contains(field));
  const freshParts = [...fresh.children];
  if (keep < 0 || parts.length !== freshParts.length || !sameShape(parts[keep], freshParts[keep])) return false;
  copyAttributes(old, fresh);
  freshParts.forEach((part, k) => {
    if (k !== keep) old.replaceChild(part, parts[k]);
  });
  syncTree(parts[keep], freshParts[keep], field);
  return true;
}

function sameShape(a: Element, b: Element): boolean {
  if (a.tagName !== b.tagName || a.children.length !== b.children.length) return false;
  for (let k = 0; k < a.children.length; k++) if (!sameShape(a.children[k], b.children[k])) return false;
  return true;
}

function syncTree(old: Element, fresh: Element, field: HTMLInputElement): void {
  if (old !== field) {
    copyAttributes(old, fresh);
    if (old instanceof HTMLInputElement && fresh instanceof HTMLInputElement) {
      if (old.value !== fresh.value) old.value = fresh.value;
    } else if (old.children.length === 0 && old.textContent !== fresh.textContent) {
      old.textContent = fresh.textContent;
    }
  }
  for (let k = 0; k < old.children.length; k++) syncTree(old.children[k], fresh.children[k], field);
}

function copyAttributes(old: Element, fresh: Element): void {
  for (const a of [...old.attributes]) if (!fresh.hasAttribute(a.name)) old.removeAttribute(a.name);
  for (const a of [...fresh.attributes]) if (old.getAttribute(a.name) !== a.value) old.setAttribute(a.name, a.value);
}
