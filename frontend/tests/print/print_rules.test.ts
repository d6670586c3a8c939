import { describe, expect, it } from "vitest";
import { BackendError } from "../../src/backend";
import {
  clampPercent,
  isCancel,
  POINTS_PER_MM,
  previewScale,
  printedNotice,
  printCopies,
  printerChoice,
  progressEventView,
  sendingSubtitle,
} from "../../src/print/print_rules";

describe("printer choice", () => {
  const printers = [
    { name: " Laser ", isDefault: false },
    { name: "Office", isDefault: true },
    { name: "  ", isDefault: false },
    { name: "Photo", isDefault: false },
  ];
  it.each([
    ["the stored last printer when installed", "Photo", "Photo"],
    ["the default when the stored printer is gone", "Gone", "Office"],
    ["the default when nothing is stored", "", "Office"],
  ])("selects %s", (_, last, selected) => {
    const c = printerChoice(printers, last);
    expect(c.selected).toBe(selected);
    expect(c.options).toEqual([
      { value: "Laser", label: "Laser" },
      { value: "Office", label: "Office (기본)" },
      { value: "Photo", label: "Photo" },
    ]);
  });
  it("says beside each name whether the printer is paused or stopped", () => {
    const c = printerChoice(
      [
        { name: "Office", isDefault: true, state: "paused" },
        { name: "Laser", isDefault: false, state: "stopped" },
        { name: "Photo", isDefault: false, state: "ready" },
        { name: "Old", isDefault: false, state: "unheard-of" },
      ],
      "",
    );
    expect(c.options.map((o) => o.label)).toEqual(["Office (기본) — 일시 정지됨", "Laser — 멈춤", "Photo", "Old"]);
    // The names stay the values: a paused printer can still queue the job.
    expect(c.options.map((o) => o.value)).toEqual(["Office", "Laser", "Photo", "Old"]);
    expect(c.selected).toBe("Office");
  });
  it("takes the first printer without a default", () => {
    expect(printerChoice([{ name: "A", isDefault: false }, { name: "B", isDefault: false }], "").selected).toBe("A");
  });
  it("offers the default printer when none is installed", () => {
    for (const none of [[], null, "x", [{ name: " " }]]) {
      expect(printerChoice(none, "Laser")).toEqual({ options: [{ value: "", label: "기본 프린터" }], selected: "" });
    }
  });
});

describe("print copies", () => {
  it.each([
    ["1", 1],
    [" 12 ", 12],
    ["999", 999],
    ["0", null],
    ["1000", null],
    ["-2", null],
    ["2.5", null],
    ["", null],
    ["1e2", null],
    ["두", null],
  ])("reads %j as %j", (text, copies) => {
    expect(printCopies(text)).toBe(copies);
  });
});

describe("preview scale", () => {
  const a3 = { w: 420 * POINTS_PER_MM, h: 297 * POINTS_PER_MM };
  it("fits the sheet into the stage less its margin", () => {
    const s = previewScale(724, 424, a3.w, a3.h);
    expect(s).toBeCloseTo(Math.min(700 / a3.w, 400 / a3.h), 10);
  });
  it("keeps the smallest box and the 640 x 360 box of a stage without size", () => {
    expect(previewScale(100, 100, 240, 180)).toBe(1);
    expect(previewScale(0, 0, 640, 360)).toBe(1);
  });
  it("stays within 0.2 and 2.2", () => {
    expect(previewScale(800, 600, 10, 10)).toBe(2.2);
    expect(previewScale(800, 600, 100000, 100000)).toBe(0.2);
  });
});

describe("progress events", () => {
  it("shows the spool count clamped to the total", () => {
    expect(progressEventView({ phase: "spool", current: 5, total: 3, percent: 90, message: " 인쇄 중… " }, "x")).toEqual({
      percent: 90,
      message: "인쇄 중…",
      subtitle: "페이지(세트) 전송… (3/3)",
    });
    expect(progressEventView({ phase: "spool", total: 2, percent: 40 }, "x").subtitle).toBe("페이지(세트) 전송… (0/2)");
  });
  it("ends with the done subtitle", () => {
    expect(progressEventView({ phase: "done", current: 3, total: 3, percent: 100, message: "m" }, "x").subtitle).toBe(
      "인쇄 요청을 마쳤습니다.",
    );
  });
  it("keeps what a payload does not give", () => {
    for (const payload of [null, "text", 7, { phase: "spool", total: 0 }, { percent: Number.NaN, message: "  " }]) {
      expect(progressEventView(payload, "keep")).toEqual({ subtitle: "keep" });
    }
  });
});

describe("texts", () => {
  it("clamps percentages", () => {
    expect([clampPercent(-5), clampPercent(42.5), clampPercent(130), clampPercent(Number.NaN)]).toEqual([0, 42.5, 100, 0]);
  });
  it("names the printer or the default printer", () => {
    expect(sendingSubtitle("Office")).toBe('"Office"로 전송 중…');
    expect(sendingSubtitle("")).toBe("기본 프린터로 전송 중…");
    expect(printedNotice("Office", 3)).toBe("표지 인쇄 요청을 보냈습니다.\n프린터: Office\n페이지(세트): 3");
    expect(printedNotice("", 1)).toBe("표지 인쇄 요청을 보냈습니다.\n페이지(세트): 1");
    expect(printedNotice("Office", 3, 2)).toBe("표지 인쇄 요청을 보냈습니다.\n프린터: Office\n페이지(세트): 3\n매수: 2부");
  });
  it.each([
    ["a backend cancel", new BackendError("인쇄가 취소되었습니다", "cancelled"), true],
    ["a cancel worded otherwise", new BackendError("관리자가 작업을 멈췄습니다", "cancelled"), true],
    ["a failure that names the word", new BackendError("취소 단추가 고장났습니다", "failed"), false],
    ["a missing printer", new BackendError("프린터를 찾을 수 없습니다", "notFound"), false],
    ["a bare text", "인쇄가 취소되었습니다", false],
  ])("recognises a cancel by its kind: %s", (_, err, want) => {
    expect(isCancel(err)).toBe(want);
  });
});
