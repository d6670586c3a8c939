// The progress view of a cover's events and the cancel of a cover call.
import { describe, expect, it, vi } from "vitest";

import { CoverCancel, coverProgressView } from "../../src/output/cover_progress";

// The events of a whole cover of `sets` sets, in the backend's order.
function wholeCover(sets: number): { stage: string; done: number; total: number }[] {
  const events = [
    { stage: "sources", done: 0, total: 1 },
    { stage: "sources", done: 1, total: 1 },
    { stage: "spines", done: 0, total: 2 },
    { stage: "spines", done: 1, total: 2 },
    { stage: "spines", done: 2, total: 2 },
  ];
  for (let done = 0; done <= sets; done += Math.max(1, Math.floor(sets / 7))) events.push({ stage: "compose", done, total: sets });
  events.push({ stage: "compose", done: sets, total: sets });
  for (const done of [0, 13, 50, 99, 100]) events.push({ stage: "write", done, total: 100 });
  return events;
}

describe("cover progress view", () => {
  it.each([
    ["the whole bar", 0, 100, 1],
    ["the whole bar, 999 sets", 0, 100, 999],
    ["the print's part of the bar", 20, 70, 999],
  ])("moves forward through %s from its start to its end", (_name, from, to, sets) => {
    const views = wholeCover(sets).map((e) => coverProgressView(e, from, to)!);
    expect(views[0].percent).toBe(from);
    expect(views[views.length - 1].percent).toBeCloseTo(to, 9);
    for (let i = 1; i < views.length; i++) expect(views[i].percent).toBeGreaterThanOrEqual(views[i - 1].percent);
    for (const v of views) expect(v.percent).toBeLessThanOrEqual(to);
  });

  it("names the sets composed of all and the part of the file written", () => {
    expect(coverProgressView({ stage: "compose", done: 412, total: 999 })!.message).toContain("412/999");
    expect(coverProgressView({ stage: "write", done: 37, total: 100 })!.message).toContain("37%");
    const stages = ["sources", "spines", "compose", "write"].map((stage) => coverProgressView({ stage, done: 0, total: 1 })!.message);
    expect(new Set(stages).size).toBe(4);
  });

  it.each([
    ["an unknown stage", { stage: "upload", done: 1, total: 2 }],
    ["no stage", { done: 1, total: 2 }],
    ["not an object", "compose"],
    ["nothing", null],
  ])("shows nothing for %s", (_name, payload) => {
    expect(coverProgressView(payload)).toBeNull();
  });

  it.each([
    ["more done than the total", { stage: "compose", done: 12, total: 10 }, 70],
    ["a negative count", { stage: "compose", done: -3, total: 10 }, 10],
    ["no total", { stage: "compose", done: 5 }, 70],
    ["counts that are not numbers", { stage: "compose", done: "5", total: NaN }, 10],
  ])("keeps %s within the stage", (_name, payload, percent) => {
    const compose = [coverProgressView({ stage: "compose", done: 0, total: 1 })!.percent, coverProgressView({ stage: "compose", done: 1, total: 1 })!.percent];
    const view = coverProgressView(payload)!;
    expect(view.percent).toBe(percent);
    expect(view.percent).toBeGreaterThanOrEqual(compose[0]);
    expect(view.percent).toBeLessThanOrEqual(compose[1]);
  });
});

describe("the cancel of a cover call", () => {
  type Step = "request" | "sending" | "progressed";
  it.each<[string, Step[], number]>([
    ["asked before the call is sent: the call is not sent, the backend is not told", ["request"], 0],
    ["asked while the call runs: the backend is told, and once more at its first report", ["sending", "request", "progressed", "progressed"], 2],
    ["asked after the call was sent, before any report: told at once", ["sending", "request"], 1],
    ["never asked: never told", ["sending", "progressed", "progressed"], 0],
    ["asked twice: told once, and once more at a report", ["sending", "request", "request", "progressed"], 2],
  ])("%s", (_name, steps, told) => {
    const tell = vi.fn();
    const cancel = new CoverCancel(tell);
    for (const step of steps) {
      if (step === "request") cancel.request();
      else if (step === "sending") cancel.sending();
      else cancel.progressed();
    }
    expect(tell).toHaveBeenCalledTimes(told);
    expect(cancel.requested).toBe(steps.includes("request"));
  });
});
