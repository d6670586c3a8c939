// @vitest-environment jsdom
// Hand-overs of the combiner program applied to fake page and set areas: each
// request answered once, held while starting, put back on failure.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { initCombinerRequests, type CombinerServices } from "../../src/companions/combiner_requests";
import type { PageRef, SetRecord } from "../../src/model/types";
import { createPagesState } from "../../src/pages/state";
import { createSetsState } from "../../src/sets/state";
import { fakeBackend } from "../support/fake_backend";

function page(filePath: string, pageNo: number): PageRef {
  return { filePath, pageNo, widthMM: 210, heightMM: 297, rotate: 0, label: `${pageNo}` };
}

interface Fake {
  services: CombinerServices;
  answers: [string, boolean, string][];
  starting: boolean;
  /** Pages the next loads give per path (none: the load fails). */
  pagesOf: Map<string, number>;
  loads: string[];
  /** Requests the backend holds for TakePDFCombinerRequest, oldest first. */
  held: unknown[];
  /** What ending the open work does (the tour putting the user's sets back). */
  endOpenWork: () => void;
}

function fake(): Fake {
  const pagesState = createPagesState();
  const setsState = createSetsState();
  const f: Fake = {
    answers: [],
    starting: false,
    pagesOf: new Map(),
    loads: [],
    held: [],
    endOpenWork: () => {},
    services: null as never,
  };
  const applyAll = (size: number) => {
    const sets: SetRecord[] = [];
    for (let i = 0; i < pagesState.pages.length; i += size) {
      sets.push({ front: pagesState.pages[i] ?? null, spine: null, back: null } as SetRecord);
    }
    setsState.sets = sets;
    return sets.length;
  };
  f.services = {
    call: fakeBackend({
      CompletePDFCombinerApply: (...args) => {
        f.answers.push(args as [string, boolean, string]);
        if (args[1] === false) throw String(args[2]);
        return null;
      },
      TakePDFCombinerRequest: async () => {
        await Promise.resolve();
        return f.held.shift() ?? null;
      },
    }).call,
    isStarting: () => f.starting,
    endOpenWork: () => f.endOpenWork(),
    pages: {
      state: pagesState,
      render: vi.fn(),
      async loadPages(index: number) {
        const file = pagesState.files[index]!;
        f.loads.push(file.filePath);
        await Promise.resolve();
        const count = f.pagesOf.get(file.filePath);
        if (count === undefined) return false;
        pagesState.pages = Array.from({ length: count }, (_, i) => page(file.filePath, i + 1));
        return true;
      },
    },
    sets: {
      state: setsState,
      draw: vi.fn(),
      applyAllThreePages: vi.fn(() => applyAll(3)),
      applyAllTwoPages: vi.fn(() => applyAll(2)),
    },
  };
  return f;
}

const toasts = () => [...document.querySelectorAll("#toastStack .toast")].map((t) => [t.className, t.textContent]);

beforeEach(() => {
  // Toasts fade on timers: none may outlive the test environment.
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
  document.body.innerHTML = '<div id="toastStack"></div>';
});

afterEach(() => {
  vi.clearAllTimers();
  vi.useRealTimers();
});

describe("combiner hand-overs", () => {
  it("turns the saved file's pages into sets and answers success once", async () => {
    const f = fake();
    f.pagesOf.set("/work/merged.pdf", 30);
    const r = initCombinerRequests(f.services);
    await r.receive({ filePath: " /work/merged.pdf ", groupSize: 3, requestId: " merge-1 " });
    expect(f.services.pages.state.files).toEqual([{ filePath: "/work/merged.pdf", name: "merged.pdf" }]);
    expect(f.services.pages.state.current).toBe(0);
    expect(f.services.sets.state.sets).toHaveLength(10);
    expect(f.answers).toEqual([["merge-1", true, ""]]);
    expect(toasts()).toContainEqual(["toast success", "Ostrel PDF 저장 결과를 3p 세트 방식으로 적용했습니다."]);

    await r.receive({ filePath: "/work/merged.pdf", groupSize: 2, requestId: "merge-2" });
    expect(f.services.sets.state.sets).toHaveLength(15);
    expect(f.services.sets.applyAllTwoPages).toHaveBeenCalledTimes(1);
  });

  it("reuses only a listed file of exactly that path: BOOK.pdf beside book.pdf is a file of its own", async () => {
    const f = fake();
    const { pages } = f.services;
    pages.state.files.push({ filePath: "/work/book.pdf", name: "book.pdf" });
    f.pagesOf.set("/work/book.pdf", 3);
    f.pagesOf.set("/work/BOOK.pdf", 6);
    const r = initCombinerRequests(f.services);
    await r.receive({ filePath: "/work/BOOK.pdf", groupSize: 3, requestId: "upper" });
    expect(pages.state.files.map((x) => x.filePath)).toEqual(["/work/book.pdf", "/work/BOOK.pdf"]);
    expect(pages.state.current).toBe(1);
    expect(pages.state.pages.every((p) => p.filePath === "/work/BOOK.pdf")).toBe(true);
    expect(f.services.sets.state.sets).toHaveLength(2);

    await r.receive({ filePath: "/work/book.pdf", groupSize: 3, requestId: "lower" });
    expect(pages.state.files).toHaveLength(2);
    expect(pages.state.current).toBe(0);
    expect(f.loads).toEqual(["/work/BOOK.pdf", "/work/book.pdf"]);
    expect(f.answers).toEqual([
      ["upper", true, ""],
      ["lower", true, ""],
    ]);
  });

  it("refuses an invalid request, answering it when it has an identifier", async () => {
    const f = fake();
    const r = initCombinerRequests(f.services);
    await r.receive({ filePath: "/x.pdf", groupSize: 4, requestId: "merge-4" });
    await r.receive({ filePath: "  ", groupSize: 3, requestId: "merge-5" });
    await r.receive({ filePath: "/x.pdf", groupSize: 3 });
    await r.receive(null);
    expect(f.answers).toEqual([
      ["merge-4", false, "적용 요청이 올바르지 않습니다."],
      ["merge-5", false, "적용 요청이 올바르지 않습니다."],
    ]);
    expect(toasts().filter(([, t]) => t === "Ostrel PDF 적용 요청이 올바르지 않습니다.")).toHaveLength(4);
    expect(f.loads).toEqual([]);
  });

  it("keeps the earlier files and sets when the saved file cannot be read", async () => {
    const f = fake();
    const { pages, sets } = f.services;
    pages.state.files.push({ filePath: "/a/book.pdf", name: "book.pdf" });
    pages.state.current = 0;
    const earlier = { front: page("/a/book.pdf", 1), spine: null, back: null } as SetRecord;
    sets.state.sets = [earlier];
    sets.state.selected = 0;
    await initCombinerRequests(f.services).receive({ filePath: "/gone.pdf", groupSize: 3, requestId: "merge-9" });
    expect(pages.state.files).toEqual([{ filePath: "/a/book.pdf", name: "book.pdf" }]);
    expect(pages.state.current).toBe(0);
    expect(sets.state.sets).toEqual([earlier]);
    expect(sets.state.sets[0]).not.toBe(earlier);
    expect(sets.draw).toHaveBeenCalled();
    const message = "Ostrel PDF 저장 파일의 페이지를 불러오지 못했습니다.";
    expect(f.answers).toEqual([["merge-9", false, message]]);
    expect(toasts()).toContainEqual(["toast error", `Ostrel PDF 적용 실패: ${message}`]);
  });

  it("holds the last request while starting and answers the one it replaced", async () => {
    const f = fake();
    f.starting = true;
    f.pagesOf.set("/b.pdf", 4);
    const r = initCombinerRequests(f.services);
    await r.receive({ filePath: "/a.pdf", groupSize: 3, requestId: "merge-1" });
    await r.receive({ filePath: "/b.pdf", groupSize: 2, requestId: "merge-2" });
    expect(f.answers).toEqual([["merge-1", false, "새 적용 요청으로 대체되었습니다."]]);
    expect(f.loads).toEqual([]);
    f.starting = false;
    await r.applyHeld();
    expect(f.loads).toEqual(["/b.pdf"]);
    expect(f.answers[1]).toEqual(["merge-2", true, ""]);
    await r.applyHeld();
    expect(f.answers).toHaveLength(2);
  });

  it("applies requests that arrive together one after the other", async () => {
    const f = fake();
    f.pagesOf.set("/a.pdf", 3);
    f.pagesOf.set("/b.pdf", 4);
    const r = initCombinerRequests(f.services);
    const first = r.receive({ filePath: "/a.pdf", groupSize: 3, requestId: "merge-a" });
    const second = r.receive({ filePath: "/b.pdf", groupSize: 2, requestId: "merge-b" });
    await Promise.all([first, second]);
    expect(f.loads).toEqual(["/a.pdf", "/b.pdf"]);
    expect(f.answers).toEqual([
      ["merge-a", true, ""],
      ["merge-b", true, ""],
    ]);
    expect(f.services.sets.state.sets).toHaveLength(2);
  });

  it("takes what the backend holds, in order, and looks again when told meanwhile", async () => {
    const f = fake();
    f.pagesOf.set("/a.pdf", 3);
    f.pagesOf.set("/b.pdf", 4);
    f.pagesOf.set("/c.pdf", 6);
    f.held.push({ filePath: "/a.pdf", groupSize: 3, requestId: "merge-a" });
    f.held.push({ filePath: "/b.pdf", groupSize: 2, requestId: "merge-b" });
    const r = initCombinerRequests(f.services);
    const taking = r.takeWaiting();
    // Announced while the first taking still runs: it is not left behind.
    f.held.push({ filePath: "/c.pdf", groupSize: 3, requestId: "merge-c" });
    const told = r.takeWaiting();
    await Promise.all([taking, told]);
    await vi.waitFor(() => expect(f.answers).toHaveLength(3));
    expect(f.loads).toEqual(["/a.pdf", "/b.pdf", "/c.pdf"]);
    expect(f.answers.map(([id, ok]) => [id, ok])).toEqual([
      ["merge-a", true],
      ["merge-b", true],
      ["merge-c", true],
    ]);
    await r.takeWaiting();
    expect(f.answers).toHaveLength(3);
  });

  it("ends the open work before remembering the sets, so a failure puts back the user's sets", async () => {
    const f = fake();
    const { sets } = f.services;
    const own = { front: page("/a/book.pdf", 1), spine: null, back: null } as SetRecord;
    const demo = { front: null, spine: null, back: null, pageCount: 200 } as unknown as SetRecord;
    // The tour shows its demonstration sets; ending it puts the user's back.
    sets.state.sets = [demo, demo, demo];
    f.endOpenWork = () => (sets.state.sets = [own]);
    await initCombinerRequests(f.services).receive({ filePath: "/gone.pdf", groupSize: 3, requestId: "merge-x" });
    expect(sets.state.sets).toEqual([own]);
    expect(f.answers).toEqual([["merge-x", false, "Ostrel PDF 저장 파일의 페이지를 불러오지 못했습니다."]]);
  });
});
