// @vitest-environment jsdom
// Typing a page count or a thickness draws that set's sheet again, once the
// typing pauses, and no other card.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

vi.mock("../../src/pages/page_pictures", () => ({
  fetchPicture: () => Promise.reject(new Error("no host")),
}));

import { Bus } from "../../src/bus";
import { setsElements } from "../../src/dom";
import type { SetRecord } from "../../src/model/types";
import type { SetSheet } from "../../src/preview/sheet_layout";
import { initSetsArea, type SetsArea } from "../../src/sets/sets_area";
import { mountPageMarkup, pageRef, setRecord } from "../support/fixtures";

let area: SetsArea;
let bus: Bus;
let asked: number[];

function sheetOf(set: SetRecord): SetSheet {
  const t = set.thickness;
  const rect = (x: number, w: number) => ({ x, y: 0, w, h: 297 });
  const panel = (kind: "back" | "spine" | "front", x: number, w: number) => ({ kind, item: 0, rect: rect(x, w), clip: rect(x, w), page: null, empty: false });
  return {
    path: `/sheets/${t}.pdf`,
    layout: { sheet: { widthMM: 420 + t, heightMM: 297 }, panels: [panel("back", 0, 210), panel("spine", 210, t), panel("front", 210 + t, 210)] },
  };
}

beforeEach(() => {
  vi.useFakeTimers();
  mountPageMarkup();
  HTMLCanvasElement.prototype.getContext = (() => null) as never;
  asked = [];
  bus = new Bus();
  area = initSetsArea(setsElements(), bus, {
    pages: () => [],
    selectedPages: () => [],
    clearPageSelection: vi.fn(),
    makeSpine: vi.fn(async () => false),
    sheet: async (set) => {
      asked.push(area.state.sets.indexOf(set));
      return sheetOf(set);
    },
  });
  area.state.sets = [setRecord({ front: pageRef(1) }), setRecord({ front: pageRef(2) }), setRecord({ front: pageRef(3) })];
  area.draw();
});

afterEach(() => {
  vi.clearAllTimers();
  vi.useRealTimers();
});

const type = (id: string, text: string) => {
  const field = document.getElementById(id) as HTMLInputElement;
  field.value = text;
  field.dispatchEvent(new Event("input"));
};

const spineZone = (i: number) => document.querySelector<HTMLElement>(`.set-card[data-set="${i}"] .slot-spine`)!;

describe("redrawing one set while it is typed", () => {
  it("draws only the typed set, once the typing has paused 250 ms", async () => {
    // The first drawing (every card, without an observer) is done.
    await vi.runAllTimersAsync();
    asked = [];
    const before = spineZone(2).style.width;

    type("setThickness1", "2");
    type("setThickness1", "20");
    await vi.advanceTimersByTimeAsync(200);
    expect(asked).toEqual([]);
    type("setThickness1", "25");
    await vi.advanceTimersByTimeAsync(249);
    expect(asked).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(asked).toEqual([1]);
    // Its slots follow the new sheet; the other cards keep theirs.
    expect(parseFloat(spineZone(1).style.width)).toBeCloseTo((25 / 445) * 100, 9);
    expect(spineZone(2).style.width).toBe(before);
  });

  it("a page count typed in two sets draws each of them, each once", async () => {
    await vi.runAllTimersAsync();
    asked = [];
    type("setPageCount0", "100");
    type("setPageCount2", "300");
    type("setPageCount0", "200");
    await vi.advanceTimersByTimeAsync(300);
    expect(asked.sort()).toEqual([0, 2]);
  });

  it("a count of 0 changes no thickness and draws nothing", async () => {
    await vi.runAllTimersAsync();
    asked = [];
    type("setPageCount1", "0");
    await vi.advanceTimersByTimeAsync(300);
    expect(asked).toEqual([]);
  });

  it("an output setting draws every sheet again and rebuilds no card", async () => {
    await vi.runAllTimersAsync();
    asked = [];
    const cards = [...document.querySelectorAll(".set-card")];
    bus.emit("output:sheet-changed");
    await vi.runAllTimersAsync();
    expect(asked.sort()).toEqual([0, 1, 2]);
    expect([...document.querySelectorAll(".set-card")]).toEqual(cards);
  });
});
