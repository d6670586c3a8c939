import { describe, expect, it, vi } from "vitest";
import {
  NO_FRONT_TEXT_NOTICE,
  SpineJobs,
  UNREADABLE_FRONT_NOTICE,
  type SpineJobHost,
} from "../../src/spinetext/spine_jobs";
import { currentFrontText } from "../../src/model/front_text_owner";
import { workingCopy } from "../../src/bulk/working_copies";
import type { PageRef, SetRecord } from "../../src/model/types";
import { pageRef, setRecord, titleText } from "../support/fixtures";

const page = (n: number, over: Partial<PageRef> = {}): PageRef =>
  pageRef(n, { filePath: "/books/fronts.pdf", heightMM: 280, ...over });
const text = titleText;

function host(sets: SetRecord[], pages: PageRef[] = [], over: Partial<SpineJobHost> = {}) {
  const calls: Record<string, unknown>[] = [];
  const h: SpineJobHost = {
    sets: () => sets,
    pages: () => pages,
    freshSet: () => setRecord(),
    bleedText: () => "3mm",
    readFrontText: vi.fn(async (p: PageRef) => text(`제목 ${p.pageNo}`)),
    call: vi.fn(async (_name: string, spec: unknown) => {
      calls.push(spec as Record<string, unknown>);
      return { filePath: `/tmp/spine_${calls.length}.pdf`, pageNo: 1, widthMM: 9.4, heightMM: 280, label: "00001", auto: true };
    }),
    ...over,
  };
  return { h, calls, jobs: new SpineJobs(h) };
}

const set = (over: Partial<SetRecord> = {}): SetRecord => setRecord(over);

describe("typeset spine of one set", () => {
  it("reads the front, asks the backend and places the typeset page as the spine", async () => {
    const s = set({ front: page(3), thickness: 9.44, rotate: [0, 90, 0] });
    const { jobs, calls } = host([s]);
    expect(await jobs.makeSpine(0, false)).toBe(true);
    expect(calls).toEqual([
      { title: "제목 3", subtitle: "", date: "", organization: "", widthMM: 9.4, heightMM: 280, bleedMM: 3, marginMM: 20 },
    ]);
    expect(s.spine).toEqual({ pageNo: 1, filePath: "/tmp/spine_1.pdf", widthMM: 9.4, heightMM: 280, rotate: 0, label: "00001", isAutoSpine: true });
    expect(s).toMatchObject({ spineAuto: true, autoSpineFields: text("제목 3"), rotate: [0, 0, 0] });
  });

  it("fills what the backend leaves out and reads a bleed that is no number as 0", async () => {
    const s = set({ front: page(1, { heightMM: 0 }), thickness: 4.7, autoSpineFields: text("저장") });
    const { jobs, calls, h } = host([s], [], {
      bleedText: () => "abc",
      call: vi.fn(async (_n: string, spec: unknown) => (calls.push(spec as Record<string, unknown>), { filePath: "/tmp/x.pdf" })),
    });
    expect(await jobs.makeSpine(0, false)).toBe(true);
    expect(h.readFrontText).not.toHaveBeenCalled();
    expect(calls[0]).toMatchObject({ title: "저장", bleedMM: 0, heightMM: 297, widthMM: 4.7 });
    expect(s.spine).toMatchObject({ pageNo: 1, widthMM: 4.7, heightMM: 297, label: "00001" });
  });

  it.each([
    ["no front", set({ thickness: 10 })],
    ["a spine placed by hand", set({ front: page(1), spine: page(2) })],
    ["thickness 0", set({ front: page(1), thickness: 0 })],
    ["thickness 0.04", set({ front: page(1), thickness: 0.04 })],
  ])("does not run for a set with %s", async (_what, s) => {
    const { jobs, h } = host([s]);
    expect(await jobs.makeSpine(0, false)).toBe(false);
    expect(h.call).not.toHaveBeenCalled();
  });

  it("does not run when the front holds no text", async () => {
    const s = set({ front: page(1) });
    const { jobs, h } = host([s], [], { readFrontText: async () => null });
    expect(await jobs.makeSpine(0, false)).toBe(false);
    expect(h.call).not.toHaveBeenCalled();
    expect(s.spineAuto).toBe(false);
  });

  it("keeps the text and the flag when the backend fails, so the cover request still carries it", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const s = set({ front: page(1), spine: page(9, { isAutoSpine: true }) });
    const { jobs } = host([s], [], { call: async () => Promise.reject(new Error("글꼴 없음")) });
    expect(await jobs.makeSpine(0, false)).toBe(true);
    expect(s).toMatchObject({ spineAuto: true, autoSpineFields: text("제목 1") });
    expect(s.spine?.pageNo).toBe(9);
    warn.mockRestore();
  });
});

describe("notices of fronts that give no spine", () => {
  it("tells a front without text and one that cannot be read apart, and redraws once for both", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const empty = set({ front: page(1) });
    const broken = set({ front: page(2) });
    const noticesChanged = vi.fn();
    const { jobs, h } = host([empty, broken], [], {
      readFrontText: async (p: PageRef) => (p.pageNo === 1 ? null : Promise.reject("PDF를 열 수 없습니다")),
      noticesChanged,
    });
    expect(await jobs.makeAll(false)).toBe(0);
    expect(h.call).not.toHaveBeenCalled();
    expect(jobs.notice(empty)).toBe(NO_FRONT_TEXT_NOTICE);
    expect(jobs.notice(broken)).toBe(`${UNREADABLE_FRONT_NOTICE}: PDF를 열 수 없습니다`);
    await vi.waitFor(() => expect(noticesChanged).toHaveBeenCalled());
    expect(noticesChanged).toHaveBeenCalledTimes(1);
    // The same outcome again changes nothing on screen.
    await jobs.makeSpine(0, true);
    await new Promise((r) => setTimeout(r, 0));
    expect(jobs.notice(empty)).toBe(NO_FRONT_TEXT_NOTICE);
  });

  it("holds only while the set keeps that front and an empty spine slot", async () => {
    const s = set({ front: page(1) });
    const { jobs } = host([s], [], { readFrontText: async () => null });
    await jobs.makeSpine(0, false);
    expect(jobs.notice(s)).toBe(NO_FRONT_TEXT_NOTICE);
    s.spine = page(7); // a spine placed by hand
    expect(jobs.notice(s)).toBeNull();
    s.spine = null;
    s.front = page(2); // another front, not read yet
    expect(jobs.notice(s)).toBeNull();
    s.front = null;
    expect(jobs.notice(s)).toBeNull();
  });

  it("goes when the front is read with text", async () => {
    const s = set({ front: page(1) });
    let read: () => Promise<ReturnType<typeof text> | null> = async () => null;
    const noticesChanged = vi.fn();
    const { jobs } = host([s], [], { readFrontText: () => read(), noticesChanged });
    await jobs.makeSpine(0, false);
    expect(jobs.notice(s)).toBe(NO_FRONT_TEXT_NOTICE);
    await vi.waitFor(() => expect(noticesChanged).toHaveBeenCalledTimes(1));
    read = async () => text("제목");
    s.spine = null;
    expect(await jobs.makeSpine(0, true)).toBe(true);
    expect(jobs.notice(s)).toBeNull();
    expect(s).toMatchObject({ spine: { isAutoSpine: true } });
    await vi.waitFor(() => expect(noticesChanged).toHaveBeenCalledTimes(2));
  });

  it("says nothing for a set that is not typeset (thickness 0, a blank front)", async () => {
    const zero = set({ front: page(1), thickness: 0 });
    const blank = set({ front: page(0, { filePath: "None", label: "blank", isBlank: true }) });
    const { jobs, h } = host([zero, blank], [], { readFrontText: vi.fn(async () => null) });
    await jobs.makeAll(false);
    expect(h.readFrontText).not.toHaveBeenCalled();
    expect(jobs.notice(zero)).toBeNull();
    expect(jobs.notice(blank)).toBeNull();
  });
});

describe("jobs that overlap", () => {
  /** A host whose backend answers only when the test says, with the width it was asked for. */
  function slowHost(sets: SetRecord[]) {
    const answers: { widthMM: number; answer: () => void }[] = [];
    const t = host(sets, [], {
      call: (_n: string, spec: unknown) =>
        new Promise((resolve) => {
          const widthMM = (spec as { widthMM: number }).widthMM;
          answers.push({ widthMM, answer: () => resolve({ filePath: `/tmp/spine_${widthMM}.pdf`, widthMM }) });
        }),
    });
    return { ...t, answers };
  }
  const settled = async <T,>(p: Promise<T>) => {
    let done = false;
    void p.then(() => (done = true));
    for (let k = 0; k < 5; k++) await Promise.resolve();
    return done;
  };

  it("an unforced call waits for the running job and keeps its spine when it still fits", async () => {
    const s = set({ front: page(1), thickness: 9.4, autoSpineFields: text("가") });
    const { jobs, answers } = slowHost([s]);
    const first = jobs.makeSpine(0, false);
    await Promise.resolve();
    expect(jobs.isRunning(0)).toBe(true);
    const second = jobs.makeSpine(0, false);
    expect(await settled(second)).toBe(false);
    answers[0].answer();
    expect(await first).toBe(true);
    expect(await second).toBe(true);
    expect(answers).toHaveLength(1);
    expect(s.spine?.filePath).toBe("/tmp/spine_9.4.pdf");
    expect(jobs.isRunning(0)).toBe(false);
  });

  it("only the newest job places its spine, even when an older answer comes last", async () => {
    const s = set({ front: page(1), thickness: 5, autoSpineFields: text("가") });
    const { jobs, answers } = slowHost([s]);
    const old = jobs.makeSpine(0, false);
    await Promise.resolve();
    s.thickness = 9.4;
    const forced = jobs.makeSpine(0, true);
    await Promise.resolve();
    expect(answers.map((a) => a.widthMM)).toEqual([5, 9.4]);
    answers[1].answer();
    expect(await forced).toBe(true);
    answers[0].answer();
    expect(await old).toBe(false);
    expect(s.spine?.filePath).toBe("/tmp/spine_9.4.pdf");
  });

  it("the cover's pass waits for a typesetting under way and sends no spine of an old thickness", async () => {
    // A spine typeset at 5 mm; the user commits 9.4 mm, which starts a forced
    // job, and presses "표지 만들기" before it ends.
    const s = set({ front: page(1), thickness: 5, autoSpineFields: text("가") });
    const { jobs, answers } = slowHost([s]);
    const first = jobs.makeSpine(0, false);
    await Promise.resolve();
    answers[0].answer();
    await first;
    s.thickness = 9.4;
    void jobs.makeSpine(0, true);
    const pass = jobs.makeAll(false);
    expect(await settled(pass)).toBe(false);
    expect(s.spine?.widthMM).toBe(5);
    answers[1].answer();
    expect(await pass).toBe(1);
    expect(s.spine).toMatchObject({ widthMM: 9.4, filePath: "/tmp/spine_9.4.pdf" });
    expect(answers).toHaveLength(2);
  });

  it("typesets again when the job it waited for was made for a thickness changed since", async () => {
    const s = set({ front: page(1), thickness: 5, autoSpineFields: text("가") });
    const { jobs, answers } = slowHost([s]);
    void jobs.makeSpine(0, false);
    await Promise.resolve();
    s.thickness = 7.5; // a page count typed: the thickness changed, no job was started
    const pass = jobs.makeAll(false);
    answers[0].answer();
    await vi.waitFor(() => expect(answers).toHaveLength(2));
    expect(answers[1].widthMM).toBe(7.5);
    answers[1].answer();
    expect(await pass).toBe(1);
    expect(s.spine?.widthMM).toBe(7.5);
  });
});

describe("front text of a replaced front", () => {
  it("is read again for the new front; a copy made by the bulk dialog keeps the text it has", async () => {
    const s = set({ front: page(1) });
    const { jobs, h, calls } = host([s]);
    await jobs.makeSpine(0, false);
    s.front = page(2);
    await jobs.makeSpine(0, true);
    expect(h.readFrontText).toHaveBeenCalledTimes(2);
    expect(calls.map((c) => c.title)).toEqual(["제목 1", "제목 2"]);
    const copy = workingCopy(s);
    const other = host([copy]);
    await other.jobs.makeSpine(0, false);
    expect(other.h.readFrontText).not.toHaveBeenCalled();
    expect(other.calls[0].title).toBe("제목 2");
  });

  it("is dropped when the front is emptied, so the set no longer shows or sends it", async () => {
    const s = set({ front: page(1) });
    const { jobs } = host([s]);
    await jobs.makeSpine(0, false);
    s.front = null;
    expect(currentFrontText(s)).toBeNull();
    expect(s.autoSpineFields).toBeNull();
  });

  it("keeps text of unknown origin (a set restored with its text)", () => {
    const s = set({ front: page(4), autoSpineFields: text("복원") });
    expect(currentFrontText(s)).toEqual(text("복원"));
  });
});

describe("automatic spine pass", () => {
  it("turns twelve listed fronts and one empty set into twelve sets with typeset spines", async () => {
    const sets = [set()];
    const pages = Array.from({ length: 12 }, (_, i) => page(i + 1));
    const { jobs, calls } = host(sets, pages);
    expect(await jobs.runPass(true, false)).toBe(12);
    expect(sets).toHaveLength(12);
    expect(sets.map((s) => s.front?.pageNo)).toEqual(pages.map((p) => p.pageNo));
    expect(sets.every((s) => s.spine?.isAutoSpine)).toBe(true);
    expect(calls.map((c) => c.title).sort()).toEqual(pages.map((p) => `제목 ${p.pageNo}`).sort());
  });

  it("tells whether preparing changed the sets, so the preview can show them before a cover", () => {
    const pages = [page(1), page(2), page(3)];
    const grown = [set()];
    expect(host(grown, pages).jobs.prepareSets(true)).toBe(true);
    expect(grown.map((s) => s.front?.pageNo)).toEqual([1, 2, 3]);
    expect(host(grown, pages).jobs.prepareSets(true)).toBe(false);
    expect(host([], pages).jobs.prepareSets(false)).toBe(false);
    expect(host([set()], []).jobs.prepareSets(true)).toBe(false);
  });

  it.each([
    ["a front", { front: page(3) }],
    ["a spine placed by hand", { spine: page(9) }],
    ["a real back", { back: page(5) }],
  ])("leaves the sets as they are shown once one set holds %s", async (_what, placed) => {
    const sets = [set(), set(placed), set()];
    const before = structuredClone(sets);
    const pages = Array.from({ length: 4 }, (_, i) => page(i + 1));
    const { jobs } = host(sets, pages);
    expect(jobs.prepareSets(true)).toBe(false);
    expect(jobs.prepareSets(false)).toBe(false);
    expect(sets).toEqual(before);
  });

  it("gives every listed page to one set, none twice, when only empty sets were added", async () => {
    const sets = [set(), set(), set({ back: { ...page(0), filePath: "None", label: "blank", isBlank: true } })];
    const pages = Array.from({ length: 4 }, (_, i) => page(i + 1));
    expect(host(sets, pages).jobs.prepareSets(true)).toBe(true);
    expect(sets.map((s) => s.front?.pageNo)).toEqual([1, 2, 3, 4]);
  });

  it("adds no sets when a set has a real back, nor without expansion", async () => {
    const pages = [page(1), page(2), page(3)];
    const withBack = [set({ back: page(5) })];
    await host(withBack, pages).jobs.runPass(true, false);
    expect(withBack).toHaveLength(1);
    const withBlankBack = [set({ back: { ...page(0), filePath: "None", label: "blank", isBlank: true } })];
    await host(withBlankBack, pages).jobs.runPass(true, false);
    expect(withBlankBack).toHaveLength(3);
    const plain = [set()];
    expect(await host(plain, pages).jobs.runPass(false, false)).toBe(1);
    expect(plain).toHaveLength(1);
  });
});
