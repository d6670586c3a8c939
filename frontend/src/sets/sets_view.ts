// Drawing card 3: every set card rebuilt from the sets list, the selection
// highlight, the cards fitted to the preview area and, once the cards have
// their final size, each card's sheet drawn as it comes near the view: the
// backend's own sheet of that set, with the slots laid over its panels.

import type { SetRecord } from "../model/types";
import { distanceFromView, InViewPainter } from "../preview/in_view_painter";
import { fitPreview } from "../preview/preview_fit";
import { SetRedraws } from "../preview/set_redraws";
import { cardAspect, placeOverlay } from "../preview/sheet_overlay";
import { provisionalLayout, sheetAspect, type SetSheet, type SheetLayout } from "../preview/sheet_layout";
import { paintSheet } from "../preview/sheet_painter";
import { findLiveCard, placeAroundLive } from "./live_card";
import { buildSetCard, type SetCardHandlers } from "./set_cards";
import { clampSelection, makeFreshSet, type SetsState } from "./state";

/** What drawing needs besides the state. */
export interface SetsViewServices {
  /** The sheet the cover would get for this set alone (MakeSetSheet). */
  sheet(set: SetRecord): Promise<SetSheet>;
  /** Why a set has no typeset spine (the spine jobs' notice), if it says so. */
  spineNotice?(set: SetRecord): string | null;
}

type Basis = "세트 일괄 설정값" | "상단 기본값";

/** A focused card field: its id, its text and its selection (null where the field has none, as number fields). */
interface Typing {
  id: string;
  text: string;
  start: number | null;
  end: number | null;
}

function selectionOf(field: HTMLInputElement): { start: number | null; end: number | null } {
  try {
    return { start: field.selectionStart, end: field.selectionEnd };
  } catch {
    return { start: null, end: null };
  }
}

/** How long a revealed card is kept in view while its sheet is drawn. */
const REVEAL_WATCH_MS = 2000;

export class SetsView {
  private revealWatch: ResizeObserver | null = null;
  /** Increases with every rebuild; slot drawings of older cards are skipped. */
  private generation = 0;
  private drawnAt = "";
  /** The set records in the order their cards were last drawn. */
  private drawnSets: SetRecord[] = [];
  private pendingDraw = 0;
  /** Paints the cards near the view, the visible ones first. */
  private readonly painter: InViewPainter;
  /** Sets redrawn alone while their numbers are typed. */
  private readonly redraws = new SetRedraws((i) => this.redrawSet(i));
  /** The last layout of each set, so that a rebuilt card keeps its shape until its sheet comes. */
  private readonly layouts = new WeakMap<SetRecord, SheetLayout>();
  /** Drawings of single sets under way, stopped when the set is drawn again. */
  private readonly single = new Map<number, AbortController>();

  constructor(
    private readonly area: HTMLElement,
    private readonly state: SetsState,
    private readonly handlers: SetCardHandlers,
    private readonly services: SetsViewServices,
  ) {
    // Two cards at once: their six pictures fill the browser's connections.
    // Cards half a screen away are drawn before they show; those a screen
    // away give their pixels back (a slot's canvas at twice the screen's
    // pixels, kept in about three copies by the browser, is megabytes).
    this.painter = new InViewPainter(area, {
      parallel: 2,
      paintMargin: "50% 0px",
      keepMargin: "100% 0px",
      distance: (el) => distanceFromView(area, el),
    });
  }

  /** The preview area's size ("WxH") when the cards were last drawn. */
  drawnSize(): string {
    return this.drawnAt;
  }

  /** Re-fits the cards to the preview area. */
  refit(): void {
    fitPreview(this.area);
  }

  /**
   * Rebuilds every set card from the sets list (an empty list first gets one
   * fresh set), optionally keeping the preview's scroll position, then fits
   * the cards and draws their slots once they have their final size.
   */
  draw(keepScroll = false): void {
    const { area, state } = this;
    if (!state.sets.length) state.sets.push(makeFreshSet(state));
    clampSelection(state);
    const top = area.scrollTop;
    const left = area.scrollLeft;
    const generation = ++this.generation;
    this.painter.reset();
    this.redraws.cancelAll();
    for (const c of this.single.values()) c.abort();
    this.single.clear();
    window.clearTimeout(this.pendingDraw);
    const cards = state.sets.map((set, i) =>
      buildSetCard(
        set,
        { index: i, selected: i === state.selected, ...this.basisOf(set), spineNotice: this.services.spineNotice?.(set) },
        this.handlers,
      ),
    );
    state.sets.forEach((set, i) => placeOverlay(cards[i], this.layouts.get(set) ?? provisionalLayout(set.thickness)));
    // The card being typed in stays in the page when it still shows the same set.
    const live = findLiveCard(area);
    const keptLive = !!live && this.drawnSets[live.index] === state.sets[live.index] && placeAroundLive(area, cards, live);
    if (!keptLive) {
      const typing = this.fieldBeingTyped();
      area.replaceChildren(...cards);
      if (typing) this.keepTyping(typing);
    }
    this.drawnSets = [...state.sets];
    if (keepScroll) this.restoreScroll(top, left);
    this.refit();
    this.drawnAt = areaSize(area);
    requestAnimationFrame(() => {
      if (keepScroll && generation === this.generation) this.restoreScroll(top, left);
      requestAnimationFrame(() => {
        if (generation === this.generation) this.paintCards(generation);
      });
    });
  }

  /**
   * Redraws (keeping the scroll position) once the focus has moved on: a
   * field committed by a click or Tab into another field is redrawn after
   * that field has the focus, so the redraw keeps it.
   */
  drawAfterFocusMoves(): void {
    window.clearTimeout(this.pendingDraw);
    this.pendingDraw = window.setTimeout(() => this.draw(true), 0);
  }

  /** Moves the highlight and the "선택됨" badge to the selected card; nothing is rebuilt. */
  showSelection(): void {
    this.area.querySelectorAll<HTMLElement>(".set-card").forEach((card) => {
      const on = Number(card.dataset.set) === this.state.selected;
      card.classList.toggle("selected", on);
      const header = card.querySelector(".set-header");
      const badge = card.querySelector(".set-badge");
      if (on && !badge && header) {
        const b = document.createElement("span");
        b.className = "set-badge";
        b.textContent = "선택됨";
        header.insertBefore(b, header.children[1] ?? null);
      } else if (!on) badge?.remove();
    });
  }

  /**
   * Scrolls the selected card into view. A rebuild that keeps the scroll
   * position puts it back in its next frame, so the scroll waits for that
   * frame (the card is looked up then, as the latest rebuild drew it).
   */
  revealSelected(): void {
    requestAnimationFrame(() =>
      requestAnimationFrame(() => {
        const card = this.area.querySelector<HTMLElement>(`.set-card[data-set="${this.state.selected}"]`);
        if (!card) return;
        // At once, not smoothly: a redraw during a smooth scroll would put the
        // old position back.
        const show = () => {
          const r = card.getBoundingClientRect();
          const a = this.area.getBoundingClientRect();
          if (r.top < a.top || r.bottom > a.bottom) card.scrollIntoView({ block: "nearest" });
        };
        show();
        // A new card grows once its sheet is drawn: it is kept in view while it does.
        this.revealWatch?.disconnect();
        if (typeof ResizeObserver === "undefined") return;
        const watch = new ResizeObserver(show);
        watch.observe(card);
        this.revealWatch = watch;
        window.setTimeout(() => watch.disconnect(), REVEAL_WATCH_MS);
      }),
    );
  }

  /** The card field that has the focus, with the text typed so far. */
  private fieldBeingTyped(): Typing | null {
    const field = document.activeElement;
    if (!(field instanceof HTMLInputElement) || !field.id || !this.area.contains(field)) return null;
    return { id: field.id, text: field.value, ...selectionOf(field) };
  }

  /**
   * A rebuild comes at any time (the area resized, a spine made in the
   * background). When the card being typed in cannot stay (it now shows
   * another set), the same field of the new card takes the focus, the typed
   * text and, where the field has one, the selection, so that typing goes on
   * where it was instead of into nothing.
   */
  private keepTyping(typing: Typing): void {
    const field = document.getElementById(typing.id);
    if (!(field instanceof HTMLInputElement) || !this.area.contains(field)) return;
    field.value = typing.text;
    field.focus({ preventScroll: true });
    if (typing.start !== null) field.setSelectionRange(typing.start, typing.end);
  }

  private restoreScroll(top: number, left: number): void {
    this.area.scrollTop = top;
    this.area.scrollLeft = left;
  }

  private basisOf(set: SetRecord): { paperKey: string; basis: Basis } {
    return set.bulkSettingsApplied
      ? { paperKey: set.paperKey, basis: "세트 일괄 설정값" }
      : { paperKey: this.state.defaults.paperKey, basis: "상단 기본값" };
  }

  /**
   * Draws every card's sheet again without rebuilding a card (an output
   * setting changed the sheets): the cards near the view first, as always.
   */
  repaint(): void {
    const generation = ++this.generation;
    this.painter.reset();
    this.redraws.cancelAll();
    for (const c of this.single.values()) c.abort();
    this.single.clear();
    this.paintCards(generation);
  }

  /** Draws set `setIndex` again once its numbers have not changed for a moment; no other card. */
  scheduleSetRedraw(setIndex: number): void {
    this.redraws.schedule(setIndex);
  }

  /** Draws one set's card again at once, without rebuilding any card. */
  redrawSet(setIndex: number): void {
    const card = this.area.querySelector<HTMLElement>(`.set-card[data-set="${setIndex}"]`);
    const set = this.state.sets[setIndex];
    if (!card || !set) return;
    this.single.get(setIndex)?.abort();
    const abort = new AbortController();
    this.single.set(setIndex, abort);
    void this.paintCard(card, set, abort.signal).finally(() => {
      if (this.single.get(setIndex) === abort) this.single.delete(setIndex);
    });
  }

  /**
   * Hands every card of the current drawing to the painter, which draws a
   * card's sheet as the card comes near the view and frees it far from it.
   */
  private paintCards(generation: number): void {
    this.area.querySelectorAll<HTMLElement>(".set-card").forEach((card) => {
      const set = this.state.sets[Number(card.dataset.set)];
      if (!set) return;
      this.painter.add(card, {
        paint: async (signal) => {
          if (generation !== this.generation) return;
          await this.paintCard(card, set, signal);
        },
        release: () => {
          const canvas = card.querySelector<HTMLCanvasElement>(".sheet-canvas");
          if (!canvas) return;
          canvas.width = 0;
          canvas.height = 0;
          delete canvas.dataset.paint;
        },
      });
    });
  }

  /** Asks for the set's sheet, lays the slots over it, fits the card to its proportions and draws it. */
  private async paintCard(card: HTMLElement, set: SetRecord, signal: AbortSignal): Promise<void> {
    const canvas = card.querySelector<HTMLCanvasElement>(".sheet-canvas");
    const row = card.querySelector<HTMLElement>(".slot-row");
    if (!canvas || !row) return;
    let sheet: SetSheet;
    try {
      sheet = await this.services.sheet(set);
    } catch (err) {
      if (!signal.aborted && card.isConnected) {
        canvas.getContext("2d")?.clearRect(0, 0, canvas.width, canvas.height);
        canvas.dataset.paint = "failed";
        canvas.title = err instanceof Error ? err.message : String(err);
      }
      return;
    }
    if (signal.aborted || !card.isConnected) return;
    this.layouts.set(set, sheet.layout);
    const before = cardAspect(card);
    placeOverlay(card, sheet.layout);
    if (Math.abs(before - sheetAspect(sheet.layout)) > 1e-9) this.refit();
    canvas.removeAttribute("title");
    await paintSheet(canvas, sheet, { w: row.clientWidth, h: row.clientHeight }, signal);
  }
}

/** The inner size of the preview area, as "WxH". */
export function areaSize(area: HTMLElement): string {
  return `${area.clientWidth}x${area.clientHeight}`;
}
