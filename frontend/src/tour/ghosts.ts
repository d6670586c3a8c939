// Fake objects drawn above the window (not clickable): the file row, three
// page cards, the large digits over the first set's slots, and an open
// paper list. They are laid out from the real elements' places and laid out
// again when the window changes size.

import type { FaceSlot as SlotType } from "../model/types";
import type { GhostKind } from "./steps";
import { rotateButton, slotSurface, type TourTargets } from "./targets";

/** Page ghost n goes to this slot. */
const SLOT_OF_PAGE: Readonly<Record<1 | 2 | 3, SlotType>> = { 1: "front", 2: "spine", 3: "back" };
const PAGE_OF_SLOT: Readonly<Record<SlotType, 1 | 2 | 3>> = { front: 1, spine: 2, back: 3 };

const PAGE_WIDTH = 72;
const PAGE_GAP = 6;

function ghost(cls: string): HTMLElement {
  const d = document.createElement("div");
  d.className = `tour-ghost ${cls}`;
  d.setAttribute("aria-hidden", "true");
  return d;
}

function place(el: HTMLElement, left: number, top: number, width?: number, height?: number): void {
  el.style.left = `${Math.round(left)}px`;
  el.style.top = `${Math.round(top)}px`;
  if (width !== undefined) el.style.width = `${Math.round(width)}px`;
  if (height !== undefined) el.style.height = `${Math.round(height)}px`;
}

/** The digit size of the slot ghosts: 36 to 84 px with the window (18 to 34 px on the spine). */
function slotDigitSize(windowHeight: number, spine: boolean): number {
  return spine
    ? Math.round(Math.min(34, Math.max(18, windowHeight * 0.035)))
    : Math.round(Math.min(84, Math.max(36, windowHeight * 0.08)));
}

export class Ghosts {
  private file: HTMLElement | null = null;
  private pages: HTMLElement[] = [];
  private slots = new Map<SlotType, HTMLElement>();
  private angles = new Map<SlotType, number>();
  private list: HTMLElement | null = null;

  constructor(
    private readonly layer: HTMLElement,
    private readonly t: TourTargets,
  ) {}

  /** Shows the ghosts of a kind; every kind drops the fake list and the ghost angles. */
  show(kind: GhostKind): void {
    this.hideList();
    this.clearAngles();
    if (kind === "none") {
      this.clear();
      return;
    }
    this.showFile(kind !== "file");
    if (kind === "file" || kind === "selectedFile") {
      this.removePages();
      this.removeSlots();
      return;
    }
    this.showPages();
    if (kind === "pages") this.removeSlots();
    else for (const n of [1, 2, 3] as const) this.slotGhost(SLOT_OF_PAGE[n], false);
  }

  clear(): void {
    this.hideList();
    this.clearAngles();
    this.file?.remove();
    this.file = null;
    this.removePages();
    this.removeSlots();
  }

  fileGhost(): HTMLElement | null {
    return this.file;
  }

  pageGhost(n: 1 | 2 | 3): HTMLElement | null {
    return this.pages[n - 1] ?? null;
  }

  /** Page ghost n's digit flies onto its slot: made over the page ghost, then moved. */
  flyToSlot(n: 1 | 2 | 3): HTMLElement | null {
    const slot = SLOT_OF_PAGE[n];
    const page = this.pages[n - 1];
    const g = this.slotGhost(slot, true);
    if (!g || !page) return g;
    const r = page.getBoundingClientRect();
    g.classList.add("no-transition");
    place(g, r.left, r.top, r.width, r.height);
    void g.offsetWidth;
    g.classList.remove("no-transition");
    g.classList.add("flying");
    this.layoutSlot(slot);
    return g;
  }

  /** Turns a slot ghost's face; the real angle label and tooltip show it meanwhile. */
  setAngle(slot: SlotType, angle: number): void {
    this.angles.set(slot, angle);
    const g = this.slots.get(slot);
    const face = g?.querySelector<HTMLElement>(".tour-slot-face");
    if (face) face.style.transform = `rotate(${angle}deg)`;
    const btn = rotateButton(this.t, slot);
    if (!btn) return;
    if (btn.dataset.tourText === undefined) {
      btn.dataset.tourText = btn.textContent ?? "";
      btn.dataset.tourTitle = btn.title;
    }
    btn.textContent = `↻ ${angle}°`;
    btn.title =
      slot === "front" ? `반시계 방향으로 90° 회전 (현재 ${angle}°)` : `시계 방향으로 90° 회전 (현재 ${angle}°)`;
  }

  /** The open paper list under the paper select. */
  showList(select: HTMLSelectElement): HTMLElement {
    this.hideList();
    const list = ghost("tour-fake-list");
    for (const o of [...select.options]) {
      const item = document.createElement("div");
      item.className = "tour-fake-option";
      if (o.selected) item.classList.add("selected");
      item.textContent = o.text;
      list.appendChild(item);
    }
    this.list = list;
    this.layer.appendChild(list);
    this.layoutList(select);
    return list;
  }

  listElement(): HTMLElement | null {
    return this.list;
  }

  hideList(): void {
    this.list?.remove();
    this.list = null;
  }

  /** Lays every ghost out again from the real elements (window resized, cards redrawn). */
  layout(): void {
    this.layoutFile();
    this.layoutPages();
    for (const slot of this.slots.keys()) this.layoutSlot(slot);
    if (this.list) this.layoutList(this.t.selDefaultPaper);
  }

  // ---- file and pages ----

  private showFile(selected: boolean): void {
    if (!this.file) {
      const g = ghost("tour-file");
      const name = document.createElement("span");
      name.className = "tour-file-name";
      name.textContent = "표지_원고.pdf";
      const mark = document.createElement("span");
      mark.className = "tour-file-mark";
      mark.textContent = "－";
      g.append(name, mark);
      this.file = g;
      this.layer.appendChild(g);
    }
    this.file.classList.toggle("selected", selected);
    this.layoutFile();
  }

  private layoutFile(): void {
    if (!this.file) return;
    const r = this.t.fileList.getBoundingClientRect();
    place(this.file, r.left + 6, r.top + 6, Math.max(80, r.width - 12));
  }

  private showPages(): void {
    if (this.pages.length !== 3 || this.pages.some((p) => !p.isConnected)) {
      this.removePages();
      for (const n of [1, 2, 3]) {
        const g = ghost("tour-page");
        const face = document.createElement("div");
        face.className = "tour-page-face";
        face.textContent = String(n);
        const info = document.createElement("div");
        info.className = "tour-page-info";
        info.textContent = `${n} · 210 x297`;
        g.append(face, info);
        this.pages.push(g);
        this.layer.appendChild(g);
      }
    }
    this.layoutPages();
  }

  private layoutPages(): void {
    const r = this.t.pageList.getBoundingClientRect();
    this.pages.forEach((g, i) => place(g, r.left + 8 + i * (PAGE_WIDTH + PAGE_GAP), r.top + 8, PAGE_WIDTH));
  }

  private removePages(): void {
    for (const p of this.pages) p.remove();
    this.pages = [];
  }

  // ---- slots ----

  private slotGhost(slot: SlotType, fresh: boolean): HTMLElement | null {
    if (!slotSurface(this.t, slot)) return null;
    let g = this.slots.get(slot);
    if (g && fresh) {
      g.remove();
      g = undefined;
    }
    if (!g) {
      g = ghost(`tour-slot tour-slot-${slot}`);
      const face = document.createElement("div");
      face.className = "tour-slot-face";
      face.textContent = String(PAGE_OF_SLOT[slot]);
      g.appendChild(face);
      this.slots.set(slot, g);
      this.layer.appendChild(g);
      this.layoutSlot(slot);
    }
    return g;
  }

  private layoutSlot(slot: SlotType): void {
    const g = this.slots.get(slot);
    const surface = slotSurface(this.t, slot);
    if (!g) return;
    if (!surface) {
      g.classList.add("hidden");
      return;
    }
    g.classList.remove("hidden");
    const r = surface.getBoundingClientRect();
    place(g, r.left, r.top, r.width, r.height);
    const face = g.querySelector<HTMLElement>(".tour-slot-face");
    if (face) {
      face.style.fontSize = `${slotDigitSize(window.innerHeight, slot === "spine")}px`;
      face.style.transform = `rotate(${this.angles.get(slot) ?? 0}deg)`;
    }
  }

  private removeSlots(): void {
    for (const g of this.slots.values()) g.remove();
    this.slots.clear();
  }

  private clearAngles(): void {
    this.angles.clear();
    for (const g of this.slots.values()) {
      const face = g.querySelector<HTMLElement>(".tour-slot-face");
      if (face) face.style.transform = "rotate(0deg)";
    }
    // The real labels and tooltips come back.
    for (const btn of this.t.previewArea.querySelectorAll<HTMLElement>(".rotate-btn[data-tour-text]")) {
      btn.textContent = btn.dataset.tourText ?? btn.textContent;
      btn.title = btn.dataset.tourTitle ?? btn.title;
      delete btn.dataset.tourText;
      delete btn.dataset.tourTitle;
    }
  }

  private layoutList(select: HTMLSelectElement): void {
    if (!this.list) return;
    const r = select.getBoundingClientRect();
    // Under the select as a real list opens, never past the window's edges.
    const width = Math.max(148, Math.round(r.width));
    const height = Math.min(280, this.list.scrollHeight || 280);
    const below = window.innerHeight - 8 - (r.bottom + 2);
    const above = r.top - 2 - 8;
    const down = below >= height || below >= above;
    const room = Math.max(44, Math.min(height, down ? below : above));
    const left = Math.max(8, Math.min(r.left, window.innerWidth - 8 - width));
    place(this.list, left, down ? r.bottom + 2 : r.top - 2 - room);
    this.list.style.minWidth = `${width}px`;
    this.list.style.maxHeight = `${room}px`;
    this.list.style.overflowY = room < height ? "auto" : "hidden";
  }
}
