// @vitest-environment jsdom
// The tour controller on the real page markup: starting, stepping by itself
// and by command, the demonstration on step 15 and the user's sets put back
// on closing, and the start on a first launch.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { runAction } from "../../src/actions";
import { initBulkDialog } from "../../src/bulk/bulk_dialog";
import { Bus } from "../../src/bus";
import { bulkElements, tourElements } from "../../src/dom";
import { freshSet } from "../../src/model/records";
import type { SetRecord } from "../../src/model/types";
import { closeOneOnEscape } from "../../src/shell/dialogs";
import { readingTimeMs } from "../../src/tour/reading_time";
import { TOUR_STEPS } from "../../src/tour/steps";
import { initTour } from "../../src/tour/tour_area";
import { mountPageMarkup, pageRef, setRecord } from "../support/fixtures";

const defaults = { paperKey: "m80", printSide: "double" as const };

function start(launchedBefore: unknown = true) {
  mountPageMarkup();
  document.body.classList.remove("starting");
  const state = {
    sets: [setRecord({ front: pageRef(1), pageCount: 120, thickness: 5.6 }), setRecord({ pageCount: 300, thickness: 14.1 })],
    selected: 1,
  };
  const original = structuredClone(state);
  const bus = new Bus();
  const bulk = initBulkDialog(
    bulkElements(),
    {
      sets: () => state.sets,
      selected: () => state.selected,
      defaults: () => defaults,
      defaultThickness: () => 10,
      commit: () => {},
      redrawSets: () => {},
      runSpinePass: async () => 0,
    },
    bus,
  );
  const store = new Map<string, string>([["quarvel_usage_tour_tts", "0"]]);
  const call = vi.fn(async (name: string) => {
    if (name === "HasLaunchedBefore") {
      if (launchedBefore instanceof Error) throw launchedBefore;
      return launchedBefore;
    }
    throw "unexpected";
  });
  const tour = initTour(tourElements(), bus, {
    call,
    hasOperation: () => false,
    store: { getItem: (k) => store.get(k) ?? null, setItem: (k, v) => void store.set(k, v) },
    sets: () => state.sets,
    selected: () => state.selected,
    showSets(sets: SetRecord[], selected: number) {
      Object.assign(state, { sets, selected });
    },
    freshSet: () => freshSet({ ...defaults, defaultThickness: 10 }),
    bulk,
  });
  return { state, original, bus, bulk, tour, call };
}

const card = () => ({
  step: Number(document.getElementById("tourCard")!.dataset.step),
  badge: document.getElementById("tourBadge")!.textContent,
  title: document.getElementById("tourTitle")!.textContent,
});
const layerShown = () => !document.getElementById("tourLayer")!.classList.contains("hidden");

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "requestAnimationFrame", "cancelAnimationFrame"] });
});

afterEach(() => {
  vi.useRealTimers();
});

describe("guided tour controller", () => {
  it("starts on step 0 and moves on by itself when the narration is off", async () => {
    const { tour } = start();
    runAction("usageTour");
    expect(layerShown()).toBe(true);
    expect(document.body.classList.contains("tour-open")).toBe(true);
    expect(card()).toEqual({ step: 0, badge: "기본 사용", title: "화면에서 따라하기" });
    expect((document.getElementById("btnTourPrev") as HTMLButtonElement).disabled).toBe(true);
    expect(document.getElementById("btnTourVoice")!.classList.contains("hidden")).toBe(true); // no voice at all here
    // Unread, the card stays for its reading time even though its actions end sooner.
    const reading = readingTimeMs(TOUR_STEPS[0].text);
    await vi.advanceTimersByTimeAsync(reading - 50);
    expect(card().step).toBe(0);
    await vi.advanceTimersByTimeAsync(100);
    expect(card().step).toBe(1);
    // Commands step; a step outside the tour does nothing.
    runAction("tourPrev");
    expect(card().step).toBe(0);
    runAction("tourPrev");
    expect(card().step).toBe(0);
    expect(tour.isShown()).toBe(true);
  });

  it("runs all the way to the last step and stays there", async () => {
    const { tour } = start();
    tour.start();
    await vi.advanceTimersByTimeAsync(TOUR_STEPS.reduce((ms, s) => ms + readingTimeMs(s.text) + 3000, 0));
    expect(card()).toEqual({ step: 18, badge: "완료", title: "이제 직접 만들어 보세요" });
    expect((document.getElementById("btnTourNext") as HTMLButtonElement).disabled).toBe(true);
    runAction("tourNext");
    expect(card().step).toBe(18);
  });

  it("shows the demonstration on step 15 and puts the user's sets back when Escape closes the tour", async () => {
    const { state, original, bulk } = start();
    runAction("usageTour");
    for (let i = 0; i < 15; i++) runAction("tourNext");
    expect(card().step).toBe(15);
    expect(bulk.isDisplayOnly()).toBe(true); // step 15 starts on the dialog screen
    expect(document.body.classList.contains("tour-dialog-screen")).toBe(true);
    await vi.advanceTimersByTimeAsync(500);
    expect(state.sets.map((s) => [s.pageCount, s.thickness, s.bulkSettingsApplied])).toEqual([
      [100, 4.7, true],
      [200, 9.4, true],
      [250, 11.8, true],
    ]);
    expect(state.selected).toBe(0);
    expect(bulk.isOpen()).toBe(false);
    expect(document.body.classList.contains("tour-dialog-screen")).toBe(false);
    closeOneOnEscape();
    expect(layerShown()).toBe(false);
    expect(state).toEqual(original);
    // Nothing of the left step runs afterwards.
    await vi.advanceTimersByTimeAsync(10_000);
    expect(state).toEqual(original);
    expect(document.querySelectorAll(".tour-ghost")).toHaveLength(0);
  });

  it("closes for work from outside on steps 14 to 18, putting the user's sets back before that work", async () => {
    for (const step of [14, 15, 16, 17, 18]) {
      const { state, original, bulk, bus } = start();
      runAction("usageTour");
      for (let i = 0; i < step; i++) runAction("tourNext");
      await vi.advanceTimersByTimeAsync(300);
      expect(card().step).toBe(step);
      bus.emit("app:end-open", { reason: "Ostrel PDF 적용 요청" });
      expect(layerShown()).toBe(false);
      expect(bulk.isOpen()).toBe(false);
      expect(state).toEqual(original);
      // The hand-over's sets stay: nothing of the left step runs afterwards.
      const handedOver = [setRecord({ pageCount: 40, thickness: 2 })];
      state.sets = handedOver;
      await vi.advanceTimersByTimeAsync(10_000);
      expect(state.sets).toBe(handedOver);
      expect(document.querySelectorAll("#toastStack .toast")).toHaveLength(0);
    }
  });

  it("starts by itself only when the backend has no launched marker (a failing check counts as none)", async () => {
    for (const [answer, opens] of [
      [true, false],
      [false, true],
      [new Error("no backend"), true],
    ] as const) {
      const { bus, tour, call } = start(answer);
      bus.emit("app:ready");
      await vi.advanceTimersByTimeAsync(500);
      expect(call).toHaveBeenCalledWith("HasLaunchedBefore");
      expect(tour.isShown()).toBe(opens);
      tour.close();
    }
  });
});
