// @vitest-environment jsdom
// The sets area on the real page markup, with the page list, the spine text
// and the bleed faked.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

// Slots are not drawn here; what the cards show without a page is.
vi.mock("../../src/pages/page_pictures", () => ({
  fetchPicture: () => Promise.reject(new Error("no host")),
  loadImage: () => Promise.reject(new Error("no host")),
}));

import { Bus } from "../../src/bus";
import { setsElements } from "../../src/dom";
import { initSetsArea, type SetsArea, type SetsServices } from "../../src/sets/sets_area";
import { mountPageMarkup, pageRef, setRecord, settle, titleText } from "../support/fixtures";

let area: SetsArea;
let services: SetsServices;
const startTimers: number[] = [];

beforeEach(() => {
  mountPageMarkup();
  HTMLCanvasElement.prototype.getContext = (() => null) as never;
  services = {
    pages: () => [],
    selectedPages: () => [],
    clearPageSelection: vi.fn(),
    makeSpine: vi.fn(async () => false),
    sheet: () => Promise.reject(new Error("no host")),
  };
  // The area fits its cards again 120 and 500 ms after start; those timers
  // are cancelled after each test so that none outlives the test's page.
  const realSetTimeout = window.setTimeout.bind(window);
  const spy = vi.spyOn(window, "setTimeout").mockImplementation(((fn: TimerHandler, ms?: number) => {
    const id = realSetTimeout(fn, ms);
    startTimers.push(id);
    return id;
  }) as typeof window.setTimeout);
  area = initSetsArea(setsElements(), new Bus(), services);
  spy.mockRestore();
});

afterEach(() => {
  for (const id of startTimers.splice(0)) window.clearTimeout(id);
});

const card = (i: number) => document.querySelector<HTMLElement>(`#previewArea .set-card[data-set="${i}"]`)!;
const slot = (i: number, s: string) => card(i).querySelector<HTMLElement>(`.slot-${s}`)!;
const selectedCards = () =>
  [...document.querySelectorAll<HTMLElement>("#previewArea .set-card.selected")].map((c) => Number(c.dataset.set));

describe("set cards", () => {
  it("after the front of a typeset-spine set is emptied, the spine slot shows the drop placeholder", () => {
    const front = pageRef(1);
    area.state.sets = [
      setRecord({
        front,
        spine: pageRef(1, { filePath: "/tmp/spine.pdf", isAutoSpine: true }),
        spineAuto: true,
        autoSpineFields: titleText("제목"),
      }),
    ];
    area.draw();
    slot(0, "front").querySelector<HTMLButtonElement>(".slot-clear")!.click();
    expect(slot(0, "spine").querySelector(".slot-placeholder")?.textContent).toBe("드롭");
    expect(slot(0, "spine").querySelector("canvas")).toBeNull();
    expect(area.state.sets[0].autoSpineFields).toBeNull();
  });

  it("a redraw while a page count or a thickness is being typed keeps that field's focus and text", () => {
    area.state.sets = [setRecord(), setRecord()];
    area.draw();
    for (const id of ["setPageCount1", "setThickness0"]) {
      const field = document.getElementById(id) as HTMLInputElement;
      field.focus();
      field.value = id === "setPageCount1" ? "12" : "7.";
      area.draw(true); // as when the area is resized or a spine is made meanwhile
      const now = document.getElementById(id) as HTMLInputElement;
      expect(now).toBe(field); // the very field stays, with its caret and selection
      expect(document.activeElement).toBe(now);
      expect(now.value).toBe(field.value);
      // Typing goes on in the new field and reaches the set.
      now.value = id === "setPageCount1" ? "120" : "7.5";
      now.dispatchEvent(new Event("input"));
    }
    expect(area.state.sets[1].pageCount).toBe(120);
    expect(area.state.sets[0].thickness).toBe(7.5);
    // With nothing focused in the cards, a redraw takes no focus.
    (document.activeElement as HTMLElement).blur();
    area.draw(true);
    expect(document.activeElement).toBe(document.body);
  });

  it("a set with front text but no spine page shows the text preview in its spine slot", () => {
    area.state.sets = [setRecord({ front: pageRef(1), autoSpineFields: titleText("제목") })];
    area.draw();
    expect(slot(0, "spine").classList.contains("empty-spineText")).toBe(true);
  });

  it.each([
    ["before the selected one keeps the same set selected", 0, 2, 1, 2],
    ["after the selected one keeps the selection", 2, 1, 1, 1],
    ["that is selected selects the set now at its place", 1, 1, 1, 2],
    ["that is selected and last selects the new last set", 2, 2, 1, 1],
  ])("removing a set with ✕ %s", (_, removed, selected, expected, keptOld) => {
    area.state.sets = [0, 1, 2].map((n) => setRecord({ front: pageRef(n + 1) }));
    const kept = area.state.sets[keptOld];
    area.state.selected = selected;
    area.draw();
    card(removed).querySelector<HTMLButtonElement>(".set-remove")!.click();
    expect(area.state.selected).toBe(expected);
    expect(area.state.sets[expected]).toBe(kept);
    expect(selectedCards()).toEqual([expected]);
  });
});

/** Types into the focused field as a keyboard does: its text changes, then "input". */
function typeHere(text: string): HTMLInputElement {
  const field = document.activeElement as HTMLInputElement;
  field.value = text;
  field.dispatchEvent(new Event("input", { bubbles: true }));
  return field;
}

/**
 * Moves the focus into `id` as a click or Tab does in a browser: the field
 * left loses the focus and reports its change while no field has the focus,
 * then the new field takes it.
 */
function moveFocusTo(id: string): void {
  const target = document.getElementById(id)!; // what the click or Tab is aimed at
  const left = document.activeElement as HTMLInputElement;
  left.blur();
  left.dispatchEvent(new Event("change", { bubbles: true }));
  target.focus();
}

const field = (id: string) => document.getElementById(id) as HTMLInputElement;

describe("typing into set cards", () => {
  it("keeps a page count typed in card 1 and one typed after a click into card 2's field", async () => {
    area.state.sets = [setRecord({ front: pageRef(1) }), setRecord({ front: pageRef(2) })];
    area.draw();
    field("setPageCount0").focus();
    typeHere("200");
    moveFocusTo("setPageCount1");
    await settle(); // the redraw that the commit asked for
    expect(document.activeElement?.id).toBe("setPageCount1");
    typeHere("300");
    moveFocusTo("setThickness1"); // Tab
    await settle();
    expect(document.activeElement?.id).toBe("setThickness1");
    expect(area.state.sets.map((s) => [s.pageCount, s.thickness])).toEqual([
      [200, 9.4],
      [300, 14.1],
    ]);
    expect([field("setPageCount0").value, field("setThickness0").value]).toEqual(["200", "9.4"]);
    expect([field("setPageCount1").value, field("setThickness1").value]).toEqual(["300", "14.1"]);
  });

  it("keeps the field clicked into and its text when the redraw comes while it is typed in", async () => {
    area.state.sets = [setRecord(), setRecord(), setRecord()];
    area.draw();
    field("setThickness0").focus();
    typeHere("7.25");
    moveFocusTo("setThickness2");
    const target = typeHere("12.45");
    await settle();
    expect(document.activeElement).toBe(target);
    expect(target.isConnected).toBe(true);
    expect(target.value).toBe("12.45");
    expect([field("setThickness0").value, area.state.sets[0].thicknessManual]).toEqual(["7.3", true]);
    expect(area.state.sets[2].thickness).toBe(12.5);
  });

  it("keeps a thickness typed by hand when the toolbar paper changes, until the set's own page count does", () => {
    area.state.sets = [setRecord({ pageCount: 200 }), setRecord({ pageCount: 200 })];
    area.draw();
    field("setThickness0").focus();
    typeHere("12.3");
    field("setThickness0").dispatchEvent(new Event("change"));
    field("setThickness0").blur();
    const paper = document.getElementById("selDefaultPaper") as HTMLSelectElement;
    paper.value = "b100";
    paper.dispatchEvent(new Event("change"));
    expect(area.state.sets.map((s) => [s.paperKey, s.thickness, s.thicknessManual])).toEqual([
      ["b100", 12.3, true],
      ["b100", 11, false],
    ]);
    expect(field("setThickness0").value).toBe("12.3");
    field("setPageCount0").focus();
    typeHere("100");
    expect([area.state.sets[0].thickness, area.state.sets[0].thicknessManual]).toEqual([5.5, false]);
  });
});

describe("following the preview's size", () => {
  it("draws the cards anew when the area's size differs from their drawing's, not when it is the same", () => {
    const previewArea = document.getElementById("previewArea")!;
    let width = 600;
    Object.defineProperty(previewArea, "clientWidth", { configurable: true, get: () => width });
    vi.useFakeTimers();
    try {
      area.state.sets = [setRecord(), setRecord()];
      area.draw();
      const drawn = card(0);
      // As when the drawing's own cards bring the area a scroll bar it was
      // already fitted to: its pictures are not started over.
      window.dispatchEvent(new Event("resize"));
      vi.advanceTimersByTime(300);
      expect(card(0)).toBe(drawn);

      width = 580;
      window.dispatchEvent(new Event("resize"));
      vi.advanceTimersByTime(300);
      expect(card(0)).not.toBe(drawn);
      expect(card(1)).toBeTruthy();
    } finally {
      vi.useRealTimers();
    }
  });
});
