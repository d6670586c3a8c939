// The guided tour's controller: starting and closing, running a step and
// moving between steps, the run token that ends every wait of a step that
// was left, the card's place, and the dialog screen of steps 14 and 15.

import type { BulkDialog } from "../bulk/bulk_dialog";
import { closeDialog, openDialog } from "../shell/dialogs";
import type { DemoSets } from "./demo_sets";
import { abovePlace, belowListPlace, clearOf, defaultPlace, spotRect, type Rect } from "./geometry";
import { Ghosts } from "./ghosts";
import {
  clickAnimation,
  highlight,
  movePointer,
  pointAt,
  rectOf,
  stopClickAnimation,
  type TourLayerParts,
} from "./layer";
import { toggleLook, type Narration } from "./narration";
import { readingTimeMs } from "./reading_time";
import { noteScroll, revealInArea } from "./scroll";
import { STEP_ACTIONS, type StepContext } from "./step_actions";
import { LAST_STEP, TOUR_STEPS, type TourScreen } from "./steps";
import { firstSetCard, setPart, type TourTargets } from "./targets";

const CLICK_DELAY_MS = 420;
const TYPE_DELAY_MS = 90;
const FALLBACK_CARD = { width: 420, height: 110 };

interface TourParts {
  parts: TourLayerParts;
  targets: TourTargets;
  bulk: BulkDialog;
  demo: DemoSets;
  narration: Narration;
}

export class Tour {
  private step = 0;
  private token = 0;
  private shown = false;
  private timers = new Map<number, () => void>();
  /** The card's place relative to the preview card, once the default placement found one. */
  private remembered: { dx: number; dy: number } | null = null;
  private lastSpot: { targets: (Element | null | undefined)[]; margin: number } | null = null;
  private addCountBefore: string | null = null;
  /** Puts the preview's scroll from before the tour back. */
  private giveBackScroll: (() => void) | null = null;
  private readonly ghosts: Ghosts;
  private readonly onResize = () => this.relayout();

  constructor(private readonly p: TourParts) {
    this.ghosts = new Ghosts(p.parts.ghosts, p.targets);
  }

  isShown(): boolean {
    return this.shown;
  }

  currentStep(): number {
    return this.step;
  }

  // ---- starting and closing ----

  start(): void {
    this.close();
    (document.activeElement as HTMLElement | null)?.blur?.();
    this.shown = true;
    this.giveBackScroll = noteScroll(this.p.targets.previewArea);
    openDialog("tour");
    const { parts } = this.p;
    parts.dim.classList.remove("hidden");
    parts.spot.classList.add("hidden");
    this.lastSpot = null;
    this.remembered = null;
    this.placeCard();
    this.refreshVoiceToggle();
    this.p.narration.loadVoices();
    window.addEventListener("resize", this.onResize);
    movePointer(parts, window.innerWidth * 0.45, window.innerHeight * 0.4);
    this.step = 0;
    this.refreshButtons();
    void this.runStep(0);
  }

  close(): void {
    if (!this.shown) return;
    this.token++;
    this.clearTimers();
    this.p.narration.stop();
    window.removeEventListener("resize", this.onResize);
    this.ghosts.clear();
    this.remembered = null;
    this.setScreen("main");
    this.p.demo.restore();
    this.giveBackScroll?.();
    this.giveBackScroll = null;
    if (this.p.bulk.isDisplayOnly()) this.p.bulk.close();
    if (this.addCountBefore !== null) {
      this.p.targets.txtSettingsSetAddCount.value = this.addCountBefore;
      this.addCountBefore = null;
    }
    const { parts } = this.p;
    parts.spot.classList.add("hidden");
    parts.dim.classList.add("hidden");
    stopClickAnimation(parts);
    this.lastSpot = null;
    this.shown = false;
    closeDialog("tour");
  }

  /** "이전", "다음" and the arrow keys; a target outside the steps does nothing. */
  go(target: number): void {
    if (!this.shown || target < 0 || target > LAST_STEP) return;
    this.token++;
    this.clearTimers();
    this.p.narration.stop();
    void this.runStep(target);
  }

  next(): void {
    this.go(this.step + 1);
  }

  prev(): void {
    this.go(this.step - 1);
  }

  toggleNarration(): void {
    this.p.narration.toggle();
    this.refreshVoiceToggle();
  }

  // ---- one step ----

  private current(token: number): boolean {
    return this.shown && token === this.token;
  }

  private async runStep(i: number): Promise<void> {
    const token = ++this.token;
    const step = TOUR_STEPS[i];
    this.step = i;
    if (!step.keepsDemo) this.p.demo.restore();
    this.ghosts.show(step.ghosts);
    this.setScreen(step.screen);
    if (!this.current(token)) return;

    const { parts } = this.p;
    parts.badge.textContent = step.badge;
    parts.title.textContent = step.title;
    parts.text.textContent = step.text;
    parts.card.dataset.step = String(i);
    requestAnimationFrame(() => {
      if (!this.current(token)) return;
      this.ghosts.layout();
      this.placeCard();
    });
    const spoken = this.p.narration.speak(step.narration);
    // Unread (narration off, or no voice), a card stays long enough to be read.
    const read = this.wait(readingTimeMs(step.text), token);
    this.refreshButtons();

    await STEP_ACTIONS[i](this.context(token));
    if (!this.current(token)) return;
    await spoken;
    if (!(await read) || i >= LAST_STEP) return;
    void this.runStep(i + 1);
  }

  private context(token: number): StepContext {
    const { parts, targets } = this.p;
    const wait = (ms: number) => this.wait(ms, token);
    return {
      t: targets,
      ghosts: this.ghosts,
      demo: this.p.demo,
      wait,
      highlight: (els, margin) => {
        if (!this.current(token)) return;
        revealInArea(targets.previewArea, els);
        this.lastSpot = { targets: els, margin };
        highlight(parts, els, margin);
        // What the card must leave visible may have changed (rows added to the dialog).
        this.placeCard();
      },
      point: (el, fx, fy) => {
        if (this.current(token)) pointAt(parts, el, fx, fy);
      },
      pointXY: (x, y) => {
        if (this.current(token)) movePointer(parts, x, y);
      },
      click: async (el) => {
        if (!this.current(token)) return false;
        pointAt(parts, el);
        if (!(await wait(CLICK_DELAY_MS))) return false;
        clickAnimation(parts);
        return true;
      },
      clickAnimation: () => clickAnimation(parts),
      stopClickAnimation: () => stopClickAnimation(parts),
      setScreen: (s) => {
        if (this.current(token)) this.setScreen(s);
      },
      placeCard: () => this.placeCard(),
      typeRow: (row, value) => this.typeRow(row, value, token),
      writeAddCount: (value) => {
        if (this.addCountBefore === null) this.addCountBefore = targets.txtSettingsSetAddCount.value;
        targets.txtSettingsSetAddCount.value = value;
      },
    };
  }

  private async typeRow(row: number, value: number, token: number): Promise<boolean> {
    const { bulk, demo, parts } = this.p;
    const field = bulk.pageCountField(row);
    if (!field) {
      demo.setPageCount(row, value);
      return true;
    }
    this.lastSpot = { targets: [field.closest(".bulk-row")], margin: 6 };
    highlight(parts, this.lastSpot.targets, 6);
    pointAt(parts, field);
    field.value = "";
    bulk.recomputeRow(row);
    for (const ch of String(value)) {
      if (!(await this.wait(TYPE_DELAY_MS, token))) return false;
      field.value += ch;
      bulk.recomputeRow(row);
    }
    demo.setPageCount(row, value);
    return true;
  }

  // ---- waits ----

  /** Resolves true after `ms`, or false at once when the step is left or the tour closes. */
  private wait(ms: number, token: number): Promise<boolean> {
    if (!this.current(token)) return Promise.resolve(false);
    return new Promise((resolve) => {
      const id = window.setTimeout(() => {
        this.timers.delete(id);
        resolve(this.current(token));
      }, ms);
      this.timers.set(id, () => resolve(false));
    });
  }

  private clearTimers(): void {
    const pending = [...this.timers];
    this.timers.clear();
    for (const [id, end] of pending) {
      window.clearTimeout(id);
      end();
    }
  }

  private later(ms: number, fn: () => void): void {
    const id = window.setTimeout(() => {
      this.timers.delete(id);
      fn();
    }, ms);
    this.timers.set(id, () => {});
  }

  // ---- screens, buttons, card ----

  /** The dialog screen shows the bulk dialog display-only between the spot and the card. */
  private setScreen(screen: TourScreen): void {
    const body = document.body;
    if (screen === "dialog") {
      body.classList.add("tour-dialog-screen");
      this.p.bulk.openDisplayOnly();
      this.later(80, () => this.placeCard());
    } else {
      body.classList.remove("tour-dialog-screen");
      if (this.p.bulk.isDisplayOnly()) this.p.bulk.close();
    }
  }

  private refreshButtons(): void {
    const { parts } = this.p;
    parts.prev.disabled = this.step <= 0;
    parts.next.disabled = this.step >= LAST_STEP;
  }

  private refreshVoiceToggle(): void {
    const { voice } = this.p.parts;
    voice.classList.toggle("hidden", !this.p.narration.available());
    const look = toggleLook(this.p.narration.on);
    voice.textContent = look.text;
    voice.title = look.title;
    voice.setAttribute("aria-pressed", String(look.pressed));
  }

  private relayout(): void {
    if (!this.shown) return;
    this.ghosts.layout();
    if (this.lastSpot) highlight(this.p.parts, this.lastSpot.targets, this.lastSpot.margin);
    this.placeCard();
  }

  private cardSize(): { width: number; height: number } {
    const { card } = this.p.parts;
    const w = card.offsetWidth;
    const h = card.offsetHeight;
    return w > 0 && h > 0 ? { width: w, height: h } : FALLBACK_CARD;
  }

  /** Places the card for the current step, always 8 px inside the window. */
  placeCard(): void {
    if (!this.shown) return;
    const { targets } = this.p;
    const size = this.cardSize();
    const win = { width: window.innerWidth, height: window.innerHeight };
    const place = TOUR_STEPS[this.step]?.place ?? "default";
    let pos: { left: number; top: number };
    const preview = rectOf(targets.cardPreview);
    if (place === "abovePreview" && preview) {
      pos = abovePlace(size, preview);
    } else if (place === "belowPaperList") {
      const list = this.ghosts.listElement();
      pos = belowListPlace(
        this.defaultPosition(size, win, preview),
        list ? rectOf(list) : null,
        rectOf(targets.selDefaultPaper),
        targets.selDefaultPaper.options.length,
      );
    } else {
      pos = this.defaultPosition(size, win, preview);
    }
    const at = clearOf(pos, size, win, this.keptClear());
    const { card } = this.p.parts;
    card.style.left = `${Math.round(at.left)}px`;
    card.style.top = `${Math.round(at.top)}px`;
  }

  /**
   * What the card must leave visible, the most important first: on the
   * dialog screen the rows being filled (or their list while it has none),
   * then the whole dialog; on step 11 the paper list.
   */
  private keptClear(): Rect[] {
    const { targets } = this.p;
    if (document.body.classList.contains("tour-dialog-screen")) {
      const rows = spotRect([...targets.setPaperRows.querySelectorAll(".bulk-row")].map(rectOf).filter((r): r is Rect => r !== null), 0);
      return [rows ?? rectOf(targets.setPaperRows), rectOf(targets.bulkBox)].filter((r): r is Rect => r !== null);
    }
    const list = this.ghosts.listElement();
    const shown = list ? rectOf(list) : null;
    return shown ? [shown] : [];
  }

  private defaultPosition(
    size: { width: number; height: number },
    win: { width: number; height: number },
    preview: Rect | null,
  ): { left: number; top: number } {
    if (this.remembered && preview) {
      return { left: preview.left + this.remembered.dx, top: preview.top + this.remembered.dy };
    }
    const set = firstSetCard(this.p.targets);
    const placed = defaultPlace({
      card: size,
      win,
      setCard: rectOf(set),
      setHeader: rectOf(setPart(set, ".set-header")),
      slotRow: rectOf(setPart(set, ".slot-row")),
      previewArea: rectOf(this.p.targets.previewArea),
    });
    if (placed.remember && preview) this.remembered = { dx: placed.left - preview.left, dy: placed.top - preview.top };
    return placed;
  }
}
