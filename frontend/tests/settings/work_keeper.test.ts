// The work kept between runs: what counts as a fresh start, slots of files
// that are gone, what the start takes back, and when the keeper writes.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { isEmptyWork, takeKeptWork, withoutFiles, WorkKeeper } from "../../src/settings/work_keeper";
import { fakeBackend } from "../support/fake_backend";

const page = (filePath: string) => ({ pageNo: 1, filePath });
const doc = (sets: unknown[]) => ({ kind: "quarvel-settings", savedAt: "2027-01-02T00:00:00.000Z", ui: { bleed: 3 }, sets });

describe("what the start takes back", () => {
  it.each([
    ["no sets", doc([]), true],
    ["one empty set", doc([{ front: null, spine: null, back: null }]), true],
    ["a sets member that is no list", { sets: 3 }, true],
    ["two empty sets", doc([{ front: null }, { front: null }]), false],
    ["one set with a page", doc([{ spine: page("/d/a.pdf") }]), false],
    ["one set with a blank back only", doc([{ back: page("None") }]), false],
  ])("%s: fresh start %s", (_name, work, empty) => {
    expect(isEmptyWork(work)).toBe(empty);
  });

  it("slots of files that are gone are emptied, the others stay", () => {
    const work = doc([
      { front: page("/d/gone.pdf"), spine: page("/d/here.pdf"), back: page("None") },
      { front: page("/d/here.pdf"), spine: page("/d/gone.pdf"), back: null },
    ]);
    const out = withoutFiles(work, new Set(["/d/gone.pdf"]));
    expect(out.sets).toEqual([
      { front: null, spine: page("/d/here.pdf"), back: page("None") },
      { front: page("/d/here.pdf"), spine: null, back: null },
    ]);
    expect(work.sets[0]).toMatchObject({ front: page("/d/gone.pdf") });
  });

  it("gives the kept work with its missing files, and nothing for none or a fresh start", async () => {
    const kept = doc([{ front: page("/d/gone.pdf") }, { front: page("/d/here.pdf") }]);
    const answers: unknown[] = [
      null,
      { text: JSON.stringify(doc([{ front: null }])), missing: [] },
      { text: JSON.stringify(kept), missing: [{ path: "/d/gone.pdf", error: "파일을 찾을 수 없습니다: /d/gone.pdf" }, { path: 1 }] },
    ];
    const backend = fakeBackend({ TakeKeptWork: () => answers.shift() });
    expect(await takeKeptWork(backend.call)).toBeNull();
    expect(await takeKeptWork(backend.call)).toBeNull();
    const back = await takeKeptWork(backend.call);
    expect(back!.missing).toEqual([{ path: "/d/gone.pdf", error: "파일을 찾을 수 없습니다: /d/gone.pdf" }]);
    expect(back!.doc.sets).toEqual([{ front: null }, { front: page("/d/here.pdf") }]);
  });
});

describe("the keeper", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  function keeperOf(work: { current: object }, keep: (text: unknown) => unknown = () => null) {
    const backend = fakeBackend({ KeepWork: keep });
    const failed = vi.fn();
    const keeper = new WorkKeeper({ call: backend.call, document: () => work.current, failed });
    return { backend, failed, keeper };
  }

  it("writes a moment after changes, once, and only work that differs from the kept", async () => {
    const work = { current: doc([{ front: null }]) as object };
    const { backend, keeper } = keeperOf(work);
    keeper.changed();
    await vi.advanceTimersByTimeAsync(2000);
    expect(backend.calls("KeepWork")).toEqual([]);

    work.current = doc([{ front: page("/d/a.pdf") }, { front: null }]);
    keeper.changed();
    keeper.changed();
    await vi.advanceTimersByTimeAsync(500);
    expect(backend.calls("KeepWork")).toEqual([]);
    await vi.advanceTimersByTimeAsync(500);
    expect(backend.calls("KeepWork")).toHaveLength(1);
    expect(JSON.parse(String(backend.calls("KeepWork")[0]![0])).sets).toHaveLength(2);

    // Only the moment differs: nothing to write.
    work.current = { ...work.current, savedAt: "2027-01-03T00:00:00.000Z" };
    await keeper.keepNow();
    expect(backend.calls("KeepWork")).toHaveLength(1);
  });

  it("tells a failure once, keeps trying, and writes one at a time in order", async () => {
    const work = { current: doc([]) as object };
    const written: string[] = [];
    let fail = true;
    const { failed, keeper } = keeperOf(work, async (text) => {
      if (fail) throw "작업 상태를 저장하지 못했습니다: No space left on device";
      await new Promise((r) => setTimeout(r, 50));
      written.push(String(text));
      return null;
    });
    work.current = doc([{ front: page("/d/a.pdf") }]);
    await keeper.keepNow();
    await keeper.keepNow();
    expect(failed).toHaveBeenCalledTimes(1);
    expect(failed.mock.calls[0]![0]).toContain("No space left on device");

    fail = false;
    const first = keeper.keepNow();
    work.current = doc([{ front: page("/d/b.pdf") }]);
    const second = keeper.keepNow();
    await vi.advanceTimersByTimeAsync(200);
    await Promise.all([first, second]);
    // Each write reads the work when its turn comes: the newer work is written, once.
    expect(written.map((t) => JSON.parse(t).sets[0].front.filePath)).toEqual(["/d/b.pdf"]);
  });
});
