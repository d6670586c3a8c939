// Page identity and file names: when two page references are the same page,
// and what a path's file name is.

import type { PageRef } from "./types";

/**
 * Paths are compared exactly: on Linux "BOOK.pdf" and "book.pdf" are two
 * files, and a backslash is a letter of a name, not a separator. The backend names
 * a file by its real path, so one file has one path here.
 */
export function samePath(a: string, b: string): boolean {
  return a === b;
}

/** Identity of a page: path, "#", page number. */
export function pageKey(p: Pick<PageRef, "filePath" | "pageNo">): string {
  return `${p.filePath}#${p.pageNo}`;
}

/** The part of a path after its last "/" or "\". */
export function fileNameOf(path: string): string {
  const i = Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\"));
  return i >= 0 ? path.slice(i + 1) : path;
}

/** The page's size as page cards show it, e.g. "210 x297". */
export function sizeText(p: Pick<PageRef, "widthMM" | "heightMM">): string {
  return `${Math.round(p.widthMM)} x${Math.round(p.heightMM)}`;
}
