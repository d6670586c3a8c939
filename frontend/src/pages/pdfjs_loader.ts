// PDF.js is used only to read a page's text (the front text of a set). It is
// loaded, and its worker started, when first needed, not at launch.

import type { PDFPageProxy } from "pdfjs-dist";

type PdfService = typeof import("./pdf_service");

let loaded: Promise<PdfService> | null = null;

function pdfService(): Promise<PdfService> {
  loaded ??= import("./pdf_service");
  return loaded;
}

/** Runs fn with one page of a file opened by PDF.js. */
export function withPdfPage<T>(path: string, pageNo: number, fn: (page: PDFPageProxy) => Promise<T>): Promise<T> {
  return pdfService().then((m) => m.withPage(path, pageNo, fn));
}

/** Closes a file's PDF.js documents, if PDF.js was ever loaded. */
export function forgetPdfDocument(path: string): void {
  void loaded?.then((m) => m.forgetDocument(path));
}

/** Closes every PDF.js document, if PDF.js was ever loaded. */
export function forgetAllPdfDocuments(): void {
  void loaded?.then((m) => m.forgetAllDocuments());
}
