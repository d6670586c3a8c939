// Reads the front text of a page of a source PDF with PDF.js's text content.

import type { FrontText, PageRef } from "../sets/types";
import { frontTextFromItems, type TextItemLike } from "./front_text";

/** The parts of a PDF.js page that reading needs. */
export interface TextPage {
  rotate: number;
  getViewport(params: { scale: number; rotation?: number }): { height: number };
  getTextContent(): Promise<{ items: readonly unknown[] }>;
}

/** An opened PDF document (PDF.js's document proxy fits). */
export interface TextDocument {
  getPage(pageNo: number): Promise<TextPage>;
  destroy(): Promise<void> | void;
}

export type OpenDocument = (filePath: string) => Promise<TextDocument>;

function isTextItem(x: unknown): x is TextItemLike {
  return !!x && typeof x === "object" && typeof (x as TextItemLike).str === "string" && Array.isArray((x as TextItemLike).transform);
}

/**
 * The front text of a page, or null when there is no page, it cannot be read,
 * or it holds no usable text. The document is closed in every case.
 */
export async function readFrontText(ref: PageRef | null | undefined, open: OpenDocument): Promise<FrontText | null> {
  if (!ref || !ref.filePath || ref.filePath === "None") return null;
  let doc: TextDocument | null = null;
  try {
    doc = await open(ref.filePath);
    const page = await doc.getPage(ref.pageNo || 1);
    const height = page.getViewport({ scale: 1, rotation: page.rotate }).height;
    const content = await page.getTextContent();
    return frontTextFromItems(content.items.filter(isTextItem), height);
  } catch (err) {
    console.warn("[spine] front text not read:", ref.filePath, err);
    return null;
  } finally {
    if (doc) {
      try {
        await doc.destroy();
      } catch {
        // closing a broken document changes nothing for the caller
      }
    }
  }
}
