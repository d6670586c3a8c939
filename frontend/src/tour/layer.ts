// The tour layer's own elements: a click blocker, the full dim, the spot box,
// the ghost layer, the fake pointer and the yellow card with its buttons.
// They are made once inside the layer element the tour receives.

import { spotRect, type Rect } from "./geometry";

export interface TourLayerParts {
  blocker: HTMLElement;
  dim: HTMLElement;
  spot: HTMLElement;
  ghosts: HTMLElement;
  pointer: HTMLElement;
  card: HTMLElement;
  badge: HTMLElement;
  title: HTMLElement;
  text: HTMLElement;
  prev: HTMLButtonElement;
  next: HTMLButtonElement;
  voice: HTMLButtonElement;
  replay: HTMLButtonElement;
  close: HTMLButtonElement;
}

function div(cls: string, id?: string): HTMLElement {
  const d = document.createElement("div");
  d.className = cls;
  if (id) d.id = id;
  return d;
}

function button(id: string, text: string, title: string, cls = "tour-btn"): HTMLButtonElement {
  const b = document.createElement("button");
  b.type = "button";
  b.id = id;
  b.className = cls;
  b.textContent = text;
  if (title) b.title = title;
  return b;
}

const POINTER_SVG =
  '<svg viewBox="0 0 18 22" width="18" height="22" aria-hidden="true">' +
  '<path d="M1.5 1.5 L1.5 17.5 L5.6 13.6 L8.4 20.2 L11.2 19 L8.5 12.6 L14.2 12.6 Z" ' +
  'fill="#273342" stroke="#ffffff" stroke-width="1.6" stroke-linejoin="round"/></svg>';

export function buildTourLayer(layer: HTMLElement): TourLayerParts {
  const blocker = div("tour-blocker");
  const dim = div("tour-dim");
  const spot = div("tour-spot hidden");
  const ghosts = div("tour-ghosts");
  const pointer = div("tour-pointer");
  pointer.innerHTML = POINTER_SVG;
  const card = div("tour-card", "tourCard");
  card.setAttribute("role", "dialog");
  card.setAttribute("aria-live", "polite");
  card.setAttribute("aria-labelledby", "tourTitle");
  const badge = div("tour-badge", "tourBadge");
  const title = div("tour-title", "tourTitle");
  const text = div("tour-text", "tourText");
  const prev = button("btnTourPrev", "이전", "이전 단계");
  const next = button("btnTourNext", "다음", "다음 단계");
  const voice = button("btnTourVoice", "음성 끄기", "");
  const replay = button("btnTourReplay", "다시 보기", "");
  const close = button("btnTourClose", "닫기", "", "tour-btn tour-close");
  const left = div("tour-buttons-left");
  left.append(prev, next);
  const rightSide = div("tour-buttons-right");
  rightSide.append(voice, replay, close);
  const buttons = div("tour-buttons");
  buttons.append(left, rightSide);
  card.append(badge, title, text, buttons);
  layer.replaceChildren(blocker, dim, spot, ghosts, pointer, card);
  return { blocker, dim, spot, ghosts, pointer, card, badge, title, text, prev, next, voice, replay, close };
}

export function rectOf(el: Element | null | undefined): Rect | null {
  if (!el || !(el as HTMLElement).isConnected) return null;
  const r = el.getBoundingClientRect();
  return { left: r.left, top: r.top, width: r.width, height: r.height };
}

/** The spot around the targets (missing ones are skipped); the full dim when none is there. */
export function highlight(parts: TourLayerParts, targets: readonly (Element | null | undefined)[], margin: number): void {
  const rects = targets.map(rectOf).filter((r): r is Rect => r !== null);
  const box = spotRect(rects, margin);
  if (!box) {
    parts.spot.classList.add("hidden");
    parts.dim.classList.remove("hidden");
    return;
  }
  parts.dim.classList.add("hidden");
  parts.spot.classList.remove("hidden");
  Object.assign(parts.spot.style, {
    left: `${box.left}px`,
    top: `${box.top}px`,
    width: `${box.width}px`,
    height: `${box.height}px`,
  });
}

/** Moves the pointer's tip to the point at fractions fx, fy of the element (its middle by default). */
export function pointAt(parts: TourLayerParts, el: Element | null | undefined, fx = 0.5, fy = 0.5): boolean {
  const r = rectOf(el);
  if (!r) return false;
  movePointer(parts, r.left + r.width * fx, r.top + r.height * fy);
  return true;
}

export function movePointer(parts: TourLayerParts, x: number, y: number): void {
  parts.pointer.style.left = `${Math.round(x)}px`;
  parts.pointer.style.top = `${Math.round(y)}px`;
}

/** The click animation: the pointer shrinks to 82 % and back. */
export function clickAnimation(parts: TourLayerParts): void {
  const p = parts.pointer;
  p.classList.remove("clicking");
  void p.offsetWidth; // restarts the animation
  p.classList.add("clicking");
}

export function stopClickAnimation(parts: TourLayerParts): void {
  parts.pointer.classList.remove("clicking");
}
