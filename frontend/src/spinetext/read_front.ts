// Reads the front text of a page of a source PDF with PDF.js's text content.

import type { FrontText, PageRef } from "../model/types";
import { frontTextFromItems, type TextItemLike } from "./front_text";

/** The parts of a PDF.js page that reading needs. */
export interface TextPage {
  rotate: number;
  getViewport(params: { scale: number; rotation?: number }): { height: number };
  getTextContent(): Promise<{ items: readonly unknown[] }>;
}

/**
 * Opens a file, fetches a page by number, runs fn on it and closes the
 * document again on every way out (the page-rendering service's withPage).
 */
export type WithPage = <T>(path: string, pageNo: number, fn: (page: TextPage) => Promise<T>) => Promise<T>;

function isTextItem(x: unknown): x is TextItemLike {
  return !!x && typeof x === "object" && typeof (x as TextItemLike).str === "string" && Array.isArray((x as TextItemLike).transform);
}

/** The front text of a page, or null when there is no page, it cannot be read, or it holds no usable text. */
export async function readFrontText(ref: PageRef | null | undefined, withPage: WithPage): Promise<FrontText | null> {
  if (!ref || !ref.filePath || ref.filePath === "None") return null;
  try {
    return await withPage(ref.filePath, ref.pageNo || 1, async (page) => {
      const height = page.getViewport({ scale: 1, rotation: page.rotate }).height;
      const content = await page.getTextContent();
      return frontTextFromItems(content.items.filter(isTextItem), height);
    });
  } catch (err) {
    console.warn("[spine] front text not read:", ref.filePath, err);
    return null;
  }
}
