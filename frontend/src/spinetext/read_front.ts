// Reads the front text of a page of a source PDF: the backend reads the
// page's text runs (ReadPageText), front_text.ts sorts them into the four texts.

import type { FrontText, PageRef } from "../model/types";
import { frontTextFromRuns, type TextRun } from "./front_text";

/** The answer of ReadPageText: the page as shown, in points, and its runs. */
export interface PageText {
  width: number;
  height: number;
  runs: TextRun[];
}

/** A backend call (backend.ts's call). */
export type CallBackend = (name: string, ...args: unknown[]) => Promise<unknown>;

function isRun(x: unknown): x is TextRun {
  return !!x && typeof x === "object" && typeof (x as TextRun).text === "string";
}

/**
 * The front text of a page; null when there is no page or it holds no usable
 * text. A page the backend cannot read rejects with the backend's error.
 */
export async function readFrontText(ref: PageRef | null | undefined, call: CallBackend): Promise<FrontText | null> {
  if (!ref || !ref.filePath || ref.filePath === "None") return null;
  const page = (await call("ReadPageText", ref.filePath, ref.pageNo || 1)) as Partial<PageText> | null;
  const runs = Array.isArray(page?.runs) ? page.runs.filter(isRun) : [];
  return frontTextFromRuns(runs, Number(page?.height) || 0);
}
