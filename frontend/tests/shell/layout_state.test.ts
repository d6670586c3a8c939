import { describe, expect, it } from "vitest";
import {
  clampColLeft,
  clampRowFile,
  DEFAULT_LAYOUT,
  LAYOUT_KEY,
  loadLayout,
  parseLayout,
  saveLayout,
  type KeyValueStore,
} from "../../src/shell/layout_state";

describe("stored layout", () => {
  it.each([
    ["missing", null, DEFAULT_LAYOUT],
    ["not JSON", "{colLeft:", DEFAULT_LAYOUT],
    ["an array", "[1,2]", DEFAULT_LAYOUT],
    ["a number", "42", DEFAULT_LAYOUT],
    ["both valid", '{"colLeft":410,"rowFile":220}', { colLeft: 410, rowFile: 220 }],
    ["colLeft as a string", '{"colLeft":"410","rowFile":220}', { colLeft: 300, rowFile: 220 }],
    ["rowFile missing", '{"colLeft":333}', { colLeft: 333, rowFile: 150 }],
    ["null members", '{"colLeft":null,"rowFile":null}', DEFAULT_LAYOUT],
  ])("%s", (_name, raw, want) => {
    expect(parseLayout(raw)).toEqual(want);
  });

  it("survives storage that throws, and writes under its key", () => {
    const broken: KeyValueStore = {
      getItem: () => {
        throw new Error("denied");
      },
      setItem: () => {
        throw new Error("full");
      },
    };
    expect(loadLayout(broken)).toEqual(DEFAULT_LAYOUT);
    expect(() => saveLayout(broken, { colLeft: 1, rowFile: 2 })).not.toThrow();

    const data = new Map<string, string>();
    const store: KeyValueStore = {
      getItem: (k) => data.get(k) ?? null,
      setItem: (k, v) => void data.set(k, v),
    };
    saveLayout(store, { colLeft: 280, rowFile: 190 });
    expect(JSON.parse(data.get(LAYOUT_KEY)!)).toEqual({ colLeft: 280, rowFile: 190 });
    expect(loadLayout(store)).toEqual({ colLeft: 280, rowFile: 190 });
  });
});

describe("splitter limits", () => {
  it.each([
    [10, 1200, 220], // far left stops at 220
    [500, 1200, 500],
    [1100, 1200, 940], // width - 260
    [300, 400, 240], // narrow area: right limit is 240
    [100, 400, 220],
  ])("column: offset %d in a %d px area gives %d", (offset, width, want) => {
    expect(clampColLeft(offset, width)).toBe(want);
  });

  it.each([
    [20, 800, 80],
    [300, 800, 300],
    [790, 800, 680], // height - 120
    [500, 200, 120], // short pane: lower limit of the upper bound is 120
  ])("row: offset %d in a %d px pane gives %d", (offset, height, want) => {
    expect(clampRowFile(offset, height)).toBe(want);
  });
});
