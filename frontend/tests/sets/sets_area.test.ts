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
import { mountPageMarkup, pageRef, setRecord, titleText } from "../support/fixtures";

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
    drawSpineText: vi.fn(),
    bleed: () => 0,
    clearPictures: vi.fn(),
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
      expect(now).not.toBe(field);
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
