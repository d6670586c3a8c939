// @vitest-environment jsdom
// The slots of a card laid over the panels of its sheet.
import { describe, expect, it, vi } from "vitest";
import { buildSetCard, type SetCardHandlers } from "../../src/sets/set_cards";
import { cardAspect, placeOverlay } from "../../src/preview/sheet_overlay";
import { panelBoxes, readSetSheet, type SheetLayout } from "../../src/preview/sheet_layout";
import { pageRef, setRecord } from "../support/fixtures";

const handlers = new Proxy({}, { get: () => vi.fn() }) as SetCardHandlers;

/** The worked example: 442 x 309 mm, crop marks on; back 3..216, spine 216..226, front 226..439. */
function workedLayout(spineW = 10): SheetLayout {
  const rect = (x: number, w: number) => ({ x, y: 3, w, h: 303 });
  const panel = (kind: "back" | "spine" | "front", item: number, x: number, w: number) => ({
    kind,
    item,
    rect: rect(x, w),
    clip: rect(x, w),
    page: null,
    empty: false,
  });
  return {
    sheet: { widthMM: 432 + spineW, heightMM: 309 },
    panels: [panel("back", 2, 3, 213), panel("spine", 1, 216, spineW), panel("front", 0, 216 + spineW, 213)],
  };
}

function card(): HTMLElement {
  const c = buildSetCard(setRecord({ front: pageRef(1) }), { index: 0, selected: false, paperKey: "m80", basis: "상단 기본값" }, handlers);
  document.body.replaceChildren(c);
  return c;
}

const pct = (el: HTMLElement | null, k: "left" | "top" | "width" | "height") => parseFloat(el!.style[k]);

describe("the slots over the sheet", () => {
  it("each slot and its rotate button lie over its panel, in percent of the sheet", () => {
    const c = card();
    placeOverlay(c, workedLayout());
    const want = { back: [3, 213], spine: [216, 10], front: [226, 213] };
    for (const [slot, [x, w]] of Object.entries(want)) {
      const zone = c.querySelector<HTMLElement>(`.slot-${slot}`);
      expect(pct(zone, "left")).toBeCloseTo((x / 442) * 100, 9);
      expect(pct(zone, "width")).toBeCloseTo((w / 442) * 100, 9);
      expect(pct(zone, "top")).toBeCloseTo((3 / 309) * 100, 9);
      expect(pct(zone, "height")).toBeCloseTo((303 / 309) * 100, 9);
      const cell = c.querySelector<HTMLElement>(`.rotate-cell.rotate-${slot}`);
      expect(pct(cell, "left")).toBeCloseTo((x / 442) * 100, 9);
      expect(pct(cell, "width")).toBeCloseTo((w / 442) * 100, 9);
    }
    expect(cardAspect(c)).toBeCloseTo(442 / 309, 12);
    // The empty spine's "드롭" lies inside its panel.
    expect(c.querySelector(".slot-spine .slot-placeholder")?.textContent).toBe("드롭");
  });

  it("a spine of 0 mm keeps a narrow drop zone centred on the fold", () => {
    const boxes = panelBoxes(workedLayout(0));
    expect(boxes.spine!.width).toBe(2);
    expect(boxes.spine!.left + 1).toBeCloseTo((216 / 432) * 100, 9);
    expect(boxes.front!.left).toBeCloseTo((216 / 432) * 100, 9);
  });

  it("a panel beyond a paper's edge is clipped to the sheet", () => {
    const layout = workedLayout();
    layout.panels[0].rect = { x: -20, y: -5, w: 236, h: 400 };
    const back = panelBoxes(layout).back!;
    expect(back.left).toBe(0);
    expect(back.top).toBe(0);
    expect(back.left + back.width).toBeCloseTo((216 / 442) * 100, 9);
    expect(back.top + back.height).toBe(100);
  });

  it.each([
    ["no path", { layout: workedLayout() }],
    ["no layout", { path: "/s.pdf" }],
    ["a sheet without size", { path: "/s.pdf", layout: { ...workedLayout(), sheet: { widthMM: 0, heightMM: 309 } } }],
    ["no panels", { path: "/s.pdf", layout: { sheet: { widthMM: 1, heightMM: 1 } } }],
  ])("an answer with %s is not a sheet", (_what, raw) => {
    expect(readSetSheet(raw)).toBeNull();
  });

  it("panels the page does not know are left out", () => {
    const raw = { path: "/s.pdf", layout: { ...workedLayout(), panels: [...workedLayout().panels, { kind: "flap", rect: {} }] } };
    expect(readSetSheet(raw)?.layout.panels.map((p) => p.kind)).toEqual(["back", "spine", "front"]);
  });
});
