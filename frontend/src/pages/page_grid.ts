// Card 2: the page grid. Cards with thumbnails, selection by click,
// Ctrl/Shift-click and rubber band, dragging pages out, double-click.

import { DRAG_MIME, pagesPayload } from "../model/drag_payload";
import { fileNameOf, sizeText } from "../model/page_identity";
import { bandBox, bandSelection, clickSelection, type Box } from "./selection";
import { selectedPages, type PagesState } from "./state";
import { ThumbnailPainter } from "./thumbnails";
import { hint } from "./file_list_view";
import type { PageRef } from "../model/types";

interface PageGridHandlers {
  /** The selection changed by the user. */
  selectionChanged(): void;
  /** A card was double-clicked. */
  placePage(page: PageRef): void;
}

// A card's least width, the gap between cards and a one-file card's height
// (working_area.css).
const CARD_MIN_WIDTH = 72;
const CARD_GAP = 5;
const CARD_HEIGHT = 104;

/** How many cards a grid of this size shows at its top, from its size alone. */
export function cardsInView(width: number, height: number): number {
  if (width <= 0 || height <= 0) return 0;
  const columns = Math.max(1, Math.floor((width + CARD_GAP) / (CARD_MIN_WIDTH + CARD_GAP)));
  return columns * Math.ceil(height / (CARD_HEIGHT + CARD_GAP));
}

function firstScreenCards(grid: HTMLElement): number {
  const style = getComputedStyle(grid);
  const across = parseFloat(style.paddingLeft) + parseFloat(style.paddingRight);
  const down = parseFloat(style.paddingTop) + parseFloat(style.paddingBottom);
  return cardsInView(grid.clientWidth - (across || 0), grid.clientHeight - (down || 0));
}

export class PageGrid {
  private painter: ThumbnailPainter;
  private band: { x0: number; y0: number; el: HTMLElement | null } | null = null;

  constructor(
    private grid: HTMLElement,
    private state: PagesState,
    private on: PageGridHandlers,
  ) {
    this.painter = new ThumbnailPainter(grid);
    grid.addEventListener("mousedown", (e) => this.startBand(e));
  }

  /** Rebuilds every card from the page list. */
  render(): void {
    const { grid, state } = this;
    this.painter.reset();
    grid.textContent = "";
    if (state.pages.length === 0) {
      grid.classList.add("empty");
      grid.appendChild(
        hint(
          "원고파일을 선택하면 페이지 목록이 표시됩니다. Shift+클릭으로 여러 파일을 이어서 넣을 수 있습니다",
          "아래 미리보기로 드래그",
        ),
      );
      return;
    }
    const inView = firstScreenCards(grid);
    grid.classList.remove("empty");
    const multiFile = new Set(state.pages.map((p) => p.filePath)).size > 1;
    const frag = document.createDocumentFragment();
    const images: [HTMLImageElement, PageRef, HTMLElement][] = [];
    state.pages.forEach((page, i) => {
      const card = this.card(page, i, multiFile);
      images.push([card.querySelector("img")!, page, card]);
      frag.appendChild(card);
    });
    grid.appendChild(frag);
    // The card is watched, not its image: a card away from the view is not
    // laid out (content-visibility), and its image has no box to be seen by.
    images.forEach(([img, page, card], i) => this.painter.add(img, page, card, i < inView));
    this.renderSelection();
  }

  /** Marks the selected cards. */
  renderSelection(): void {
    const sel = new Set(this.state.selection);
    this.grid.querySelectorAll<HTMLElement>(".page-card").forEach((card) => {
      card.classList.toggle("selected", sel.has(Number(card.dataset.index)));
    });
  }

  private card(page: PageRef, i: number, multiFile: boolean): HTMLElement {
    const name = fileNameOf(page.filePath);
    const card = document.createElement("div");
    card.className = "page-card";
    card.draggable = true;
    card.dataset.index = String(i);
    card.title = `${name} · ${page.pageNo}페이지\n${page.filePath}`;

    const frame = document.createElement("div");
    frame.className = "thumb-frame";
    // Blank at 60 x 80 until its picture arrives.
    const img = document.createElement("img");
    img.className = "thumb";
    img.alt = "";
    img.draggable = false;
    img.width = 60;
    img.height = 80;
    frame.appendChild(img);
    card.appendChild(frame);

    if (multiFile) {
      const file = document.createElement("div");
      file.className = "page-file";
      file.textContent = name;
      card.appendChild(file);
    }
    const no = document.createElement("div");
    no.className = "page-no";
    no.textContent = String(page.pageNo);
    const size = document.createElement("div");
    size.className = "page-size";
    size.textContent = sizeText(page);
    card.append(no, size);

    card.addEventListener("click", (e) => {
      this.state.selection = clickSelection(this.state.selection, i, e.ctrlKey || e.metaKey || e.shiftKey);
      this.renderSelection();
      this.on.selectionChanged();
    });
    card.addEventListener("dblclick", () => this.on.placePage(page));
    card.addEventListener("dragstart", (e) => {
      const many = this.state.selection.length > 1 && this.state.selection.includes(i);
      const pages = many ? selectedPages(this.state) : [page];
      e.dataTransfer?.setData(DRAG_MIME, pagesPayload(pages));
      if (e.dataTransfer) e.dataTransfer.effectAllowed = "copyMove";
      card.classList.add("dragging");
    });
    card.addEventListener("dragend", () => card.classList.remove("dragging"));
    return card;
  }

  /** Point of a mouse event in the grid's content coordinates. */
  private contentPoint(e: MouseEvent): { x: number; y: number } {
    const r = this.grid.getBoundingClientRect();
    return { x: e.clientX - r.left + this.grid.scrollLeft, y: e.clientY - r.top + this.grid.scrollTop };
  }

  private cardBoxes(): Box[] {
    const r = this.grid.getBoundingClientRect();
    const sx = this.grid.scrollLeft - r.left;
    const sy = this.grid.scrollTop - r.top;
    return [...this.grid.querySelectorAll<HTMLElement>(".page-card")].map((c) => {
      const b = c.getBoundingClientRect();
      return { left: b.left + sx, top: b.top + sy, right: b.right + sx, bottom: b.bottom + sy };
    });
  }

  private startBand(e: MouseEvent): void {
    if (e.button !== 0) return;
    const target = e.target as HTMLElement;
    if (target.closest(".page-card")) return;
    // Presses on the scroll bar are not on the content.
    if (e.offsetX > this.grid.clientWidth || e.offsetY > this.grid.clientHeight) return;
    e.preventDefault();
    this.grid.focus({ preventScroll: true });
    const p = this.contentPoint(e);
    this.band = { x0: p.x, y0: p.y, el: null };
    if (!(e.ctrlKey || e.metaKey)) {
      this.state.selection = [];
      this.renderSelection();
      this.on.selectionChanged();
    }
    const move = (ev: MouseEvent) => this.moveBand(ev);
    const up = () => {
      window.removeEventListener("mousemove", move);
      window.removeEventListener("mouseup", up);
      this.band?.el?.remove();
      this.band = null;
    };
    window.addEventListener("mousemove", move);
    window.addEventListener("mouseup", up);
  }

  private moveBand(e: MouseEvent): void {
    const band = this.band;
    if (!band) return;
    const p = this.contentPoint(e);
    const box = bandBox(band.x0, band.y0, p.x, p.y);
    if (!band.el) {
      band.el = document.createElement("div");
      band.el.className = "rubber-band";
      this.grid.appendChild(band.el);
    }
    Object.assign(band.el.style, {
      left: `${box.left}px`,
      top: `${box.top}px`,
      width: `${box.right - box.left}px`,
      height: `${box.bottom - box.top}px`,
    });
    this.state.selection = bandSelection(this.cardBoxes(), box);
    this.renderSelection();
    this.on.selectionChanged();
  }
}
