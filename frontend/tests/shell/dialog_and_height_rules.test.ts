import { describe, expect, it } from "vitest";
import { firstToClose } from "../../src/shell/dialogs";
import { startHeightTarget, toggleHeightTarget } from "../../src/shell/window_height_rules";
import { toastText } from "../../src/toast";

describe("Escape order", () => {
  it.each([
    [["modalSettings", "tour"], "tour"], // bulk dialog and tour: the tour only
    [["modalCropMark", "modalSettings"], "modalSettings"],
    [["modalHelp", "modalPrintPreview"], "modalPrintPreview"],
    [["modalPrintPreview", "modalPrintProgress"], "modalPrintProgress"],
    [["modalCropMark", "modalHelp"], "modalHelp"],
    [["modalCropMark"], "modalCropMark"],
    [[], null],
  ])("%o closes %s", (shown, want) => {
    expect(firstToClose(new Set(shown))).toBe(want);
  });
});

describe("window height", () => {
  it.each([
    [700, 900, null], // never below 900, nothing to do
    [950.4, 900, 950],
    [901, 900, null], // less than 2 px away
    [1000, 1200, null], // never smaller at start
    [600, 760, 900],
  ])("start: needs %d at %d -> %s", (measured, current, want) => {
    expect(startHeightTarget(measured, current)).toBe(want);
  });

  it.each([
    [900, 180, 1080], // expanding grows by the section
    [1080, -180, 900], // collapsing shrinks by the same amount
    [700, -180, 600], // never below 600
    [900, 1.5, null],
  ])("toggle: %d by %d -> %s", (current, diff, want) => {
    expect(toggleHeightTarget(current, diff)).toBe(want);
  });
});

describe("toast text", () => {
  it("shows line breaks as spaces", () => {
    expect(toastText("첫 줄\n둘째 줄\r\n셋째")).toBe("첫 줄 둘째 줄 셋째");
  });
});
