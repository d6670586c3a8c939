// The printer and tour-narration preferences: their keys and values, the
// defaults when nothing or something unreadable is stored, and storage that
// fails.
import { describe, expect, it } from "vitest";
import {
  LAST_PRINTER_KEY,
  TOUR_NARRATION_KEY,
  readLastPrinter,
  readTourNarration,
  storeLastPrinter,
  storeTourNarration,
  type KeyValueStore,
} from "../../src/settings/preferences";

function memoryStore(): KeyValueStore & { data: Map<string, string> } {
  const data = new Map<string, string>();
  return { data, getItem: (k) => data.get(k) ?? null, setItem: (k, v) => void data.set(k, String(v)) };
}

const broken: KeyValueStore = {
  getItem: () => {
    throw new Error("SecurityError");
  },
  setItem: () => {
    throw new Error("QuotaExceededError");
  },
};

describe("stored preferences", () => {
  it("the last printer is kept as plain text under its key", () => {
    const store = memoryStore();
    expect(readLastPrinter(store)).toBe("");
    storeLastPrinter("사무실 프린터 (2층)", store);
    expect(store.data.get(LAST_PRINTER_KEY)).toBe("사무실 프린터 (2층)");
    expect(readLastPrinter(store)).toBe("사무실 프린터 (2층)");
    expect(LAST_PRINTER_KEY).toBe("quarvel-last-printer");
  });

  it.each([
    [null, true],
    ["1", true],
    ["0", false],
    ["yes", true],
  ])("tour narration stored as %j reads %s", (stored, on) => {
    const store = memoryStore();
    if (stored !== null) store.data.set(TOUR_NARRATION_KEY, stored);
    expect(readTourNarration(store)).toBe(on);
  });

  it("tour narration is written as 1 or 0 under its key", () => {
    const store = memoryStore();
    storeTourNarration(false, store);
    expect(store.data.get("quarvel_usage_tour_tts")).toBe("0");
    storeTourNarration(true, store);
    expect(store.data.get("quarvel_usage_tour_tts")).toBe("1");
  });

  it("failing or missing storage gives the defaults and ignores writes", () => {
    for (const store of [broken, null]) {
      expect(readLastPrinter(store)).toBe("");
      expect(readTourNarration(store)).toBe(true);
      expect(() => storeLastPrinter("x", store)).not.toThrow();
      expect(() => storeTourNarration(false, store)).not.toThrow();
    }
  });
});
