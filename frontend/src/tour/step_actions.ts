// What each step of the tour shows: spots, pointer moves and fake clicks,
// ghosts, and on steps 14 and 15 the demonstration sets. Nothing clicked
// here is really operated. Every wait returns false once the step is left,
// and the action then stops.

import type { FaceSlot as SlotType } from "../model/types";
import type { DemoSets } from "./demo_sets";
import type { Ghosts } from "./ghosts";
import { firstSetCard, headerOf, labelOf, rotateButton, setCards, setPart, slotSurface, type TourTargets } from "./targets";
import type { TourScreen } from "./steps";

export interface StepContext {
  t: TourTargets;
  ghosts: Ghosts;
  demo: DemoSets;
  /** Resolves true after `ms` while the step is still current, false once it was left. */
  wait(ms: number): Promise<boolean>;
  highlight(targets: (Element | null | undefined)[], margin: number): void;
  point(el: Element | null | undefined, fx?: number, fy?: number): void;
  pointXY(x: number, y: number): void;
  /** Points at the element, waits 420 ms, then plays the click animation. */
  click(el: Element | null | undefined): Promise<boolean>;
  clickAnimation(): void;
  stopClickAnimation(): void;
  setScreen(screen: TourScreen): void;
  placeCard(): void;
  /** Types a page count into a dialog row one character at a time. */
  typeRow(row: number, value: number): Promise<boolean>;
  /** Notes the add-count field's value before the tour writes into it. */
  writeAddCount(value: string): void;
}

type StepAction = (c: StepContext) => Promise<void>;

const mainCards = (t: TourTargets) => [t.cardFiles, t.cardPages, t.cardPreview];

async function dragAnimation(c: StepContext): Promise<void> {
  c.highlight([c.t.cardPages, c.t.cardPreview], 6);
  for (const n of [1, 2, 3] as const) {
    const page = c.ghosts.pageGhost(n);
    if (page) {
      const r = page.getBoundingClientRect();
      c.pointXY(r.left + r.width / 2, r.top + 16);
    }
    if (!(await c.wait(420))) return;
    c.ghosts.flyToSlot(n);
    c.point(slotSurface(c.t, n === 1 ? "front" : n === 2 ? "spine" : "back"));
    if (!(await c.wait(600))) return;
  }
}

async function rotateSlots(c: StepContext): Promise<void> {
  const card = firstSetCard(c.t);
  if (!card) return;
  c.highlight([setPart(card, ".rotate-row"), card], 8);
  const turn = async (slot: SlotType, angle: number | null, after: number) => {
    if (!(await c.click(rotateButton(c.t, slot)))) return false;
    if (angle !== null) c.ghosts.setAngle(slot, angle);
    return c.wait(after);
  };
  if (!(await turn("back", 90, 360))) return;
  if (!(await turn("spine", null, 200))) return;
  await turn("front", 270, 400);
}

async function bulkDemonstration(c: StepContext): Promise<void> {
  const { t } = c;
  c.highlight([t.btnOpenSettings, headerOf(t.cardSettings)], 10);
  if (!(await c.click(t.btnOpenSettings))) return;
  c.setScreen("dialog");
  c.demo.prepare();
  c.writeAddCount("2");
  c.highlight([t.btnAddSettingsSet, t.txtSettingsSetAddCount], 8);
  if (!(await c.click(t.btnAddSettingsSet))) return;
  c.demo.addSets(2);
  if (!(await c.wait(240))) return;
  c.highlight([t.setPaperRows], 8);
  for (const [row, value] of [
    [0, 100],
    [1, 200],
    [2, 250],
  ] as const) {
    if (!(await c.typeRow(row, value))) return;
  }
  await c.wait(280);
}

async function confirmAndScroll(c: StepContext): Promise<void> {
  const { t } = c;
  c.demo.ensure();
  c.highlight([t.btnConfirmSettings, t.bulkBox], 8);
  if (!(await c.click(t.btnConfirmSettings))) return;
  c.demo.confirm();
  c.setScreen("main");
  if (!(await c.wait(120))) return;
  c.ghosts.clear();
  for (const card of setCards(t)) {
    if (!card.isConnected) continue;
    c.highlight([card, t.previewArea], 8);
    const area = t.previewArea;
    const top = area.scrollTop + card.getBoundingClientRect().top - area.getBoundingClientRect().top - 12;
    area.scrollTo({ top, behavior: "smooth" });
    if (!(await c.wait(720))) return;
  }
}

export const STEP_ACTIONS: readonly StepAction[] = [
  // 0
  async (c) => {
    c.highlight(mainCards(c.t), 6);
    await c.wait(600);
  },
  // 1
  async (c) => {
    c.highlight([c.t.cardFiles], 8);
    if (!(await c.click(c.t.btnAddFile))) return;
    if (!(await c.wait(200))) return;
    c.ghosts.show("file");
  },
  // 2
  async (c) => {
    c.highlight([c.t.cardFiles], 8);
    c.point(c.ghosts.fileGhost(), 0.25);
    if (!(await c.wait(420))) return;
    c.clickAnimation();
  },
  // 3
  async (c) => {
    c.highlight([c.t.cardPages], 8);
    await c.wait(400);
  },
  // 4
  dragAnimation,
  // 5
  async (c) => {
    c.highlight([c.t.btnMoveAll, c.t.btnMovePairs], 10);
    if (!(await c.click(c.t.btnMoveAll))) return;
    c.ghosts.show("slots");
    if (!(await c.wait(280))) return;
    c.point(c.t.btnMovePairs);
  },
  // 6
  async (c) => {
    c.highlight([c.t.cardPreview], 8);
    c.point(slotSurface(c.t, "spine"));
    await c.wait(400);
  },
  // 7
  rotateSlots,
  // 8
  async (c) => {
    c.highlight([c.t.btnAddPreviewSet, c.t.btnRemovePreviewSet, headerOf(c.t.cardPreview)], 8);
    if (!(await c.click(c.t.btnAddPreviewSet))) return;
    if (!(await c.wait(280))) return;
    await c.click(c.t.btnRemovePreviewSet);
  },
  // 9
  async (c) => {
    c.highlight([c.t.btnRotateAllFaces, c.t.btnRotateAllSpines], 10);
    if (!(await c.click(c.t.btnRotateAllFaces))) return;
    if (!(await c.wait(280))) return;
    await c.click(c.t.btnRotateAllSpines);
  },
  // 10
  async (c) => {
    const sel = c.t.selDefaultPrintSide;
    c.highlight([labelOf(sel), sel, c.t.toolbarDefaults], 8);
    c.point(sel);
    await c.wait(400);
  },
  // 11
  async (c) => {
    const sel = c.t.selDefaultPaper;
    c.highlight([labelOf(sel), sel, c.t.toolbarDefaults], 8);
    if (!(await c.click(sel))) return;
    const list = c.ghosts.showList(sel);
    c.highlight([labelOf(sel), sel, list], 8);
    c.placeCard();
    await c.wait(800);
  },
  // 12
  async (c) => {
    c.highlight([c.t.btnApplyPageCount, setPart(firstSetCard(c.t), ".thickness-row")], 8);
    await c.click(c.t.btnApplyPageCount);
  },
  // 13
  async (c) => {
    const row = setPart(firstSetCard(c.t), ".thickness-row");
    c.highlight([row, firstSetCard(c.t)], 8);
    c.point(row, 0.35);
    await c.wait(400);
  },
  // 14
  bulkDemonstration,
  // 15
  confirmAndScroll,
  // 16
  async (c) => {
    const btn = c.t.btnMakeCover();
    c.highlight([btn], 10);
    await c.click(btn);
  },
  // 17
  async (c) => {
    c.highlight([c.t.cardPages], 8);
    c.point(c.t.pageList, 0.4, 0.35);
    if (!(await c.wait(700))) return;
    c.highlight([c.t.btnOpenSettings, headerOf(c.t.cardSettings)], 10);
    c.point(c.t.btnOpenSettings);
    await c.wait(400);
  },
  // 18
  async (c) => {
    c.highlight([...mainCards(c.t), c.t.btnMakeCover()], 6);
    c.stopClickAnimation();
    await c.wait(300);
  },
];
