// Hand-overs of the combiner program "Ostrel PDF": its saved PDF becomes the
// file list's current file, and its pages become cover sets (3p: front,
// spine, back per three pages; 2p: front and spine with a blank back). Every
// request is answered exactly once through CompletePDFCombinerApply, also
// when it is invalid, replaced while the interface starts, or fails; a
// failure puts back the file list and sets it found. Requests are applied
// one after the other in arrival order.
//
// The backend holds each hand-over until a page takes it
// (TakePDFCombinerRequest): the page takes what waits once it listens for
// events, and again on every "pdf-combiner:apply", which only says that
// one waits. So a hand-over sent before the page was listening is not lost,
// and with two pages open only one applies it.
//
// Before a request changes the files and sets, whatever else is editing or
// showing them ends (the bulk dialog, the tour, the pre-print check), so that
// their own 확인 or close cannot undo the hand-over afterwards.

import { errorText } from "../backend";
import { fileNameOf, samePath } from "../model/page_identity";
import type { SetRecord } from "../model/types";
import type { PagesState } from "../pages/state";
import type { SetsState } from "../sets/state";
import { showToast } from "../toast";

export const COMBINER_EVENT = "pdf-combiner:apply";

interface CombinerRequest {
  filePath: string;
  groupSize: number;
  requestId: string;
}

export interface CombinerServices {
  call<T = unknown>(name: string, ...args: unknown[]): Promise<T>;
  isStarting(): boolean;
  /** Ends the dialogs and the tour that edit or show the sets, without applying them. */
  endOpenWork(): void;
  pages: {
    readonly state: PagesState;
    /** Draws the file list (with its row marks) and the page list. */
    render(): void;
    /** Loads a file's pages; resolves true when they were applied. */
    loadPages(index: number, append: boolean): Promise<boolean>;
  };
  sets: {
    readonly state: SetsState;
    draw(keepScroll?: boolean): void;
    applyAllThreePages(): number;
    applyAllTwoPages(): number;
  };
}

interface CombinerRequests {
  /** Takes every request the backend holds and receives each, in order. */
  takeWaiting(): Promise<void>;
  /** Checks and applies (or, while starting, holds) one request. */
  receive(payload: unknown): Promise<void>;
  /** Applies the request held during start-up, if any (once the interface is ready). */
  applyHeld(): Promise<void>;
}

const PAGES_NOT_LOADED = "Ostrel PDF 저장 파일의 페이지를 불러오지 못했습니다.";

function text(v: unknown): string {
  return typeof v === "string" ? v.trim() : "";
}

/** Reads the event's payload: trimmed texts and the group size as a number. */
function readCombinerRequest(payload: unknown): CombinerRequest {
  const p = (payload && typeof payload === "object" ? payload : {}) as Record<string, unknown>;
  return { filePath: text(p.filePath), groupSize: Number(p.groupSize), requestId: text(p.requestId) };
}

export function initCombinerRequests(services: CombinerServices): CombinerRequests {
  const { pages, sets } = services;
  let held: CombinerRequest | null = null;
  let queue: Promise<void> = Promise.resolve();

  // Answers are never retried: a failed answer changes nothing here.
  const answer = (id: string, success: boolean, message: string) =>
    services.call("CompletePDFCombinerApply", id, success, message);

  async function apply(req: CombinerRequest): Promise<void> {
    services.endOpenWork();
    const saved = {
      files: pages.state.files.map((f) => ({ ...f })),
      current: pages.state.current,
      sets: structuredClone(sets.state.sets) as SetRecord[],
      selected: sets.state.selected,
    };
    try {
      let index = pages.state.files.findIndex((f) => samePath(f.filePath, req.filePath));
      if (index < 0) {
        pages.state.files.push({ filePath: req.filePath, name: fileNameOf(req.filePath) });
        index = pages.state.files.length - 1;
      }
      pages.state.current = index;
      pages.render();
      await pages.loadPages(index, false);
      const current = pages.state.files[pages.state.current];
      const loaded =
        pages.state.current === index &&
        current !== undefined &&
        samePath(current.filePath, req.filePath) &&
        pages.state.pages.some((p) => samePath(p.filePath, req.filePath));
      if (!loaded) throw new Error(PAGES_NOT_LOADED);
      if (req.groupSize === 2) sets.applyAllTwoPages();
      else sets.applyAllThreePages();
      await answer(req.requestId, true, "");
      showToast(`Ostrel PDF 저장 결과를 ${req.groupSize}p 세트 방식으로 적용했습니다.`, "success");
    } catch (err) {
      const message = errorText(err);
      pages.state.files = saved.files;
      pages.state.current = saved.current;
      sets.state.sets = saved.sets;
      sets.state.selected = saved.selected;
      pages.render();
      sets.draw();
      await answer(req.requestId, false, message).catch(() => {});
      showToast(`Ostrel PDF 적용 실패: ${message}`, "error");
    }
  }

  function enqueue(req: CombinerRequest): Promise<void> {
    queue = queue.then(() => apply(req));
    return queue;
  }

  async function receive(payload: unknown): Promise<void> {
    const req = readCombinerRequest(payload);
    if (!req.filePath || !req.requestId || (req.groupSize !== 2 && req.groupSize !== 3)) {
      showToast("Ostrel PDF 적용 요청이 올바르지 않습니다.", "error");
      if (req.requestId) await answer(req.requestId, false, "적용 요청이 올바르지 않습니다.").catch(() => {});
      return;
    }
    if (services.isStarting()) {
      const replaced = held;
      held = req;
      if (replaced && replaced.requestId !== req.requestId) {
        await answer(replaced.requestId, false, "새 적용 요청으로 대체되었습니다.").catch(() => {});
      }
      return;
    }
    await enqueue(req);
  }

  async function applyHeld(): Promise<void> {
    const req = held;
    held = null;
    if (req) await enqueue(req);
  }

  // One taking at a time; a call meanwhile makes it look once more, so that
  // a request announced while taking is not left behind. Resolves when what
  // it took has been applied.
  let taking = false;
  let again = false;
  async function takeWaiting(): Promise<void> {
    if (taking) {
      again = true;
      return;
    }
    taking = true;
    const received: Promise<void>[] = [];
    try {
      do {
        again = false;
        for (;;) {
          const payload = await services.call("TakePDFCombinerRequest").catch(() => null);
          if (payload === null || payload === undefined) break;
          // Received at once, in order; applying waits its turn in the queue.
          received.push(receive(payload));
        }
      } while (again);
    } finally {
      taking = false;
    }
    await Promise.all(received);
  }

  return { takeWaiting, receive, applyHeld };
}
