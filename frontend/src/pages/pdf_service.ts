// The page-rendering service on PDF.js, used by the page list, the cover
// preview, the spine text reader and the print preview.
//
// Opened documents are kept per file path and shared by all callers, so a
// 500-page file is fetched and parsed once rather than once per thumbnail.
// Documents not in use are closed least-recently-used first beyond a small
// limit, and every render releases its page's resources afterwards, so many
// large files do not pile up in memory.

import {
  getDocument,
  GlobalWorkerOptions,
  type PDFDocumentProxy,
  type PDFPageProxy,
} from "pdfjs-dist";
import { pdfBytes } from "./pdf_bytes";

/** Folder of the PDF.js worker and decoder modules, beside the page. */
const PDFJS_DIR = "pdfjs-wasm/";

/** Open documents kept while nobody uses them. */
const MAX_IDLE_DOCUMENTS = 3;

/** Bytes per range read: about one page of picture-heavy artwork. */
const RANGE_CHUNK = 256 * 1024;

interface DocEntry {
  path: string;
  promise: Promise<PDFDocumentProxy>;
  users: number;
  lastUsed: number;
  closed: boolean;
}

const documents = new Map<string, DocEntry>();
let clock = 0;
let configured = false;

function pdfjsUrl(name: string): string {
  return new URL(PDFJS_DIR + name, document.baseURI).href;
}

function configure(): void {
  if (configured) return;
  configured = true;
  GlobalWorkerOptions.workerSrc = pdfjsUrl("pdf.worker.min.mjs");
}

async function load(path: string, onBroken: () => void): Promise<PDFDocumentProxy> {
  configure();
  const src = await pdfBytes(path);
  const common = {
    wasmUrl: pdfjsUrl(""),
    iccUrl: pdfjsUrl(""),
    useSystemFonts: true,
    isEvalSupported: false,
    // Decode JPEG pictures with the browser's own decoder: several times
    // faster than the script decoder for scanned or photographic artwork.
    isImageDecoderSupported: true,
  };
  if (src.kind === "data") return getDocument({ ...common, data: src.data }).promise;
  const task = getDocument({ ...common, range: src.transport, disableAutoFetch: true, rangeChunkSize: RANGE_CHUNK });
  src.transport.onFailure = () => {
    onBroken();
    void task.destroy();
  };
  return task.promise;
}

function closeEntry(entry: DocEntry): void {
  if (entry.closed) return;
  entry.closed = true;
  if (documents.get(entry.path) === entry) documents.delete(entry.path);
  entry.promise.then(
    (doc) => doc.destroy(),
    () => undefined,
  );
}

function evictIdle(): void {
  const idle = [...documents.values()].filter((e) => e.users === 0).sort((a, b) => a.lastUsed - b.lastUsed);
  for (let i = 0; i < idle.length - MAX_IDLE_DOCUMENTS; i++) closeEntry(idle[i]);
}

/**
 * Runs fn with the opened document of path. The document stays open while
 * fn runs; a document that failed to open is not kept.
 */
export async function withDocument<T>(path: string, fn: (doc: PDFDocumentProxy) => Promise<T>): Promise<T> {
  let entry = documents.get(path);
  if (!entry) {
    const fresh: DocEntry = { path, promise: Promise.resolve(null as never), users: 0, lastUsed: 0, closed: false };
    // A document whose bytes can no longer be read is dropped; the next
    // request opens it anew.
    fresh.promise = load(path, () => {
      if (documents.get(path) === fresh) documents.delete(path);
    });
    fresh.promise.catch(() => {
      if (documents.get(path) === fresh) documents.delete(path);
    });
    documents.set(path, fresh);
    entry = fresh;
  }
  entry.users++;
  entry.lastUsed = ++clock;
  try {
    return await fn(await entry.promise);
  } finally {
    entry.users--;
    entry.lastUsed = ++clock;
    if (entry.users === 0 && documents.get(path) !== entry) closeEntry(entry);
    evictIdle();
  }
}

/** Fetches a page by its 1-based number, checking the number first. */
export async function getPageChecked(doc: PDFDocumentProxy | null, pageNo: number): Promise<PDFPageProxy> {
  const count = doc ? doc.numPages : 0;
  if (!doc || !Number.isInteger(pageNo) || pageNo < 1 || pageNo > count) {
    throw new Error(`페이지 번호가 올바르지 않습니다: ${pageNo} / ${count}`);
  }
  return doc.getPage(pageNo);
}

/** Runs fn with one page of a file; the page's resources are released afterwards. */
export function withPage<T>(path: string, pageNo: number, fn: (page: PDFPageProxy) => Promise<T>): Promise<T> {
  return withDocument(path, async (doc) => {
    const page = await getPageChecked(doc, pageNo);
    try {
      return await fn(page);
    } finally {
      page.cleanup();
    }
  });
}

/** Size of a page at scale 1 with the given total rotation. */
export function pageSize(page: PDFPageProxy, rotation: number): { width: number; height: number } {
  const vp = page.getViewport({ scale: 1, rotation });
  return { width: vp.width, height: vp.height };
}

/** Renders a page at a scale and total rotation into a new off-screen canvas. */
export async function renderPage(page: PDFPageProxy, scale: number, rotation: number): Promise<HTMLCanvasElement> {
  const viewport = page.getViewport({ scale, rotation });
  const canvas = document.createElement("canvas");
  canvas.width = Math.max(1, Math.round(viewport.width));
  canvas.height = Math.max(1, Math.round(viewport.height));
  const ctx = canvas.getContext("2d");
  if (!ctx) throw new Error("canvas unavailable");
  ctx.fillStyle = "#ffffff";
  ctx.fillRect(0, 0, canvas.width, canvas.height);
  await page.render({ canvasContext: ctx, canvas, viewport }).promise;
  return canvas;
}

/** Closes a file's document (its file was removed from the list). */
export function forgetDocument(path: string): void {
  const entry = documents.get(path);
  if (!entry) return;
  documents.delete(path);
  if (entry.users === 0) closeEntry(entry); // otherwise its last user closes it
}

/** Closes every idle document. */
export function forgetAllDocuments(): void {
  for (const e of [...documents.values()]) forgetDocument(e.path);
}
