// @vitest-environment jsdom
// "표지 만들기" while its cover is made: busy, and no second request.
import { describe, expect, it, vi } from "vitest";

import { runAction } from "../../src/actions";
import { Bus } from "../../src/bus";
import { outputElements } from "../../src/dom";
import { freshSet } from "../../src/model/records";
import { initOutput } from "../../src/output/output_area";
import { RunningWork } from "../../src/shell/running_work";
import { deferred, mountPageMarkup, SEED, settle, toasts } from "../support/fixtures";

function start(makeCover: () => Promise<string>) {
  mountPageMarkup();
  const work = new RunningWork();
  const call = vi.fn(async (name: string) => {
    if (name === "MakeCover") return makeCover();
    return null;
  });
  const el = outputElements();
  initOutput(el, new Bus(), {
    call: <T,>(name: string) => call(name) as Promise<T>,
    sets: () => [freshSet(SEED)],
    freshSet: () => freshSet(SEED),
    prepareSpineSets: () => false,
    makeSpines: async () => 0,
    redrawSets: () => {},
    readFrontText: async () => null,
    work,
  });
  const coverCalls = () => call.mock.calls.filter((c) => c[0] === "MakeCover").length;
  return { el, work, coverCalls };
}

describe("the make-cover button while a cover is made", () => {
  it.each([
    ["a cover that is written", (d: ReturnType<typeof deferred<string>>) => d.resolve("/b/표지.pdf"), "success"],
    ["a cover that fails", (d: ReturnType<typeof deferred<string>>) => d.reject("디스크가 가득 찼습니다"), "error"],
  ])("is busy until %s, sends one request only, and is ready again after", async (_what, end, toastKind) => {
    const answer = deferred<string>();
    const { el, work, coverCalls } = start(() => answer.promise);
    expect([el.btnMakeCover.disabled, el.btnMakeCover.textContent]).toEqual([false, "표지 만들기"]);

    el.btnMakeCover.click();
    await vi.waitFor(() => expect(coverCalls()).toBe(1));
    expect([el.btnMakeCover.disabled, el.btnMakeCover.textContent]).toEqual([true, "표지 만드는 중…"]);
    expect(work.running()).toBe("cover");

    // A click that reaches the button anyway, and Ctrl+P's command.
    el.btnMakeCover.dispatchEvent(new MouseEvent("click", { bubbles: true }));
    runAction("makeCover");
    await settle();
    expect(coverCalls()).toBe(1);

    end(answer);
    await vi.waitFor(() => expect(toasts().some(([kind]) => kind === toastKind)).toBe(true));
    expect([el.btnMakeCover.disabled, el.btnMakeCover.textContent]).toEqual([false, "표지 만들기"]);
    expect(work.running()).toBeNull();

    el.btnMakeCover.click();
    await vi.waitFor(() => expect(coverCalls()).toBe(2));
  });
});
