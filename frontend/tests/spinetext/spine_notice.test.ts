// @vitest-environment jsdom
// A front that gives no spine text is named on its set card: the real sets
// area and spine text on the page markup, with the backend faked.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

vi.mock("../../src/pages/page_pictures", () => ({
  fetchPicture: () => Promise.reject(new Error("no host")),
  loadImage: () => Promise.reject(new Error("no host")),
}));

import { Bus } from "../../src/bus";
import { setsElements } from "../../src/dom";
import { initSetsArea, type SetsArea } from "../../src/sets/sets_area";
import { NO_FRONT_TEXT_NOTICE, UNREADABLE_FRONT_NOTICE } from "../../src/spinetext/spine_jobs";
import { initSpineText, type SpineText } from "../../src/spinetext/spinetext_area";
import { mountPageMarkup, pageRef, setRecord } from "../support/fixtures";

/** ReadPageTexts' answers by file; a text answer is an error of the backend. */
let pages: Record<string, unknown>;
const call = vi.fn(async (name: string, ...args: unknown[]): Promise<unknown> => {
  if (name === "ReadPageTexts") {
    // In the order asked; a page the backend cannot read answers {error}.
    return (args[0] as [string, number][]).map(([path]) => {
      const page = pages[path];
      return typeof page === "string" ? { error: page } : page;
    });
  }
  if (name === "GenerateSpineFromText") return { filePath: "/tmp/auto-spine-1.pdf", pageNo: 1, widthMM: 10, heightMM: 297, label: "00001" };
  throw `unknown ${name}`;
});

const titlePage = { width: 595, height: 842, runs: [{ text: "책 제목", fontSize: 30, x: 80, y: 700, w: 100, h: 36 }] };

let area: SetsArea;
let spines: SpineText;
/** Timers set during a test, with the global that set them. */
const timers: { clear: (id: number) => void; id: number }[] = [];

beforeEach(() => {
  mountPageMarkup();
  HTMLCanvasElement.prototype.getContext = (() => null) as never;
  vi.spyOn(console, "warn").mockImplementation(() => {});
  call.mockClear();
  pages = {};
  // The area fits its cards again shortly after start, and the spine jobs
  // redraw the cards a moment after a notice changes: those timers end with
  // the test, whichever global they were set through.
  type Timers = { setTimeout: typeof window.setTimeout; clearTimeout: typeof window.clearTimeout };
  for (const target of [window, globalThis] as Timers[]) {
    const realSetTimeout = target.setTimeout.bind(target);
    const clear = target.clearTimeout.bind(target);
    vi.spyOn(target, "setTimeout").mockImplementation(((fn: TimerHandler, ms?: number) => {
      const id = realSetTimeout(fn, ms);
      timers.push({ clear, id });
      return id;
    }) as typeof window.setTimeout);
  }
  area = initSetsArea(setsElements(), new Bus(), {
    pages: () => [],
    selectedPages: () => [],
    clearPageSelection: () => {},
    makeSpine: (i, forced) => spines.jobs.makeSpine(i, forced),
    sheet: () => Promise.reject(new Error("no host")),
    spineNotice: (set) => spines.jobs.notice(set),
  });
  spines = initSpineText({
    sets: () => area.state.sets,
    pages: () => [],
    freshSet: () => area.freshSet(),
    bleedText: () => "0",
    call,
    noticesChanged: () => area.draw(true),
  });
});

afterEach(() => {
  for (const { clear, id } of timers.splice(0)) clear(id);
  vi.restoreAllMocks();
});

const notice = (i: number) =>
  document.querySelector(`#previewArea .set-card[data-set="${i}"] .slot-row .spine-notice`)?.textContent ?? null;

describe("set card notices of the typeset spine", () => {
  it("names a front without text and one the backend cannot read; a readable front gets its spine", async () => {
    pages = {
      "/books/empty.pdf": { width: 595, height: 842, runs: [] },
      "/books/broken.pdf": "페이지의 글자를 읽지 못했습니다: PDF를 열 수 없습니다",
      "/books/title.pdf": titlePage,
    };
    area.state.sets = ["/books/empty.pdf", "/books/broken.pdf", "/books/title.pdf"].map((filePath) =>
      setRecord({ front: pageRef(1, { filePath }), thickness: 10 }),
    );
    area.draw();
    expect(await spines.jobs.makeAll(false)).toBe(1);
    await vi.waitFor(() => expect(notice(0)).toBe(NO_FRONT_TEXT_NOTICE));
    expect(notice(1)).toBe(`${UNREADABLE_FRONT_NOTICE}: 페이지의 글자를 읽지 못했습니다: PDF를 열 수 없습니다`);
    expect(notice(2)).toBeNull();
    expect(area.state.sets[2].spine).toMatchObject({ filePath: "/tmp/auto-spine-1.pdf", isAutoSpine: true });
    expect(call.mock.calls.filter(([name]) => name === "GenerateSpineFromText")).toHaveLength(1);
  });

  it("leaves the card when a readable front replaces the one without text", async () => {
    pages = { "/books/empty.pdf": { width: 595, height: 842, runs: [] }, "/books/title.pdf": titlePage };
    area.state.sets = [setRecord({ front: pageRef(1, { filePath: "/books/empty.pdf" }), thickness: 10 })];
    area.draw();
    await spines.jobs.makeSpine(0, false);
    await vi.waitFor(() => expect(notice(0)).toBe(NO_FRONT_TEXT_NOTICE));
    area.state.sets[0].front = pageRef(1, { filePath: "/books/title.pdf" });
    expect(await spines.jobs.makeSpine(0, true)).toBe(true);
    area.draw(true);
    expect(notice(0)).toBeNull();
  });
});
