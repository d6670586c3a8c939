// PDF.js documents for reading a page's text (the front text of a set); the
// pictures of pages are drawn by the backend (page_pictures.ts). Loaded on
// first use through pdfjs_loader.ts.
//
// Opened documents are kept per file path and shared by all callers, so a
// file is fetched and parsed once rather than once per page read.
// Documents not in use are closed least-recently-used first beyond a small
// limit, and every render releases its page's resources afterwards, so many
// large files do not pile up in memory.

import {
  getDocument,
  GlobalWorkerOptions,
  PDFWorker,
  type PDFDocumentProxy,
  type PDFPageProxy,
} from "pdfjs-dist";
import { pdfBytes } from "./pdf_bytes";

/** Folder of the PDF.js worker and decoder modules, beside the page. */
const PDFJS_DIR = "pdfjs-wasm/";

/** Open documents kept while nobody uses them. */
const MAX_IDLE_DOCUMENTS = 4;

/** Bytes per range read: about one page of picture-heavy artwork. */
const RANGE_CHUNK = 256 * 1024;

interface DocEntry {
  path: string;
  promise: Promise<PDFDocumentProxy>;
  /** Map key: lane and path. */
  key: string;
  lane: number;
  users: number;
  lastUsed: number;
  closed: boolean;
  /** Read by range from the host (cheap to open a second time). */
  ranged: boolean;
}

/**
 * A file read by range may be open twice, each copy with its own PDF.js
 * worker, so that pages render on both processor cores.
 */
const LANES = 2;
const laneKey = (lane: number, path: string) => `${lane}\u0000${path}`;

const documents = new Map<string, DocEntry>();
let clock = 0;
let configured = false;

function pdfjsUrl(name: string): string {
  return new URL(PDFJS_DIR + name, document.baseURI).href;
}

/** One PDF.js worker per lane, started once and shared by all documents. */
const workers: PDFWorker[] = [];

function configure(): void {
  if (configured) return;
  configured = true;
  GlobalWorkerOptions.workerSrc = pdfjsUrl("pdf.worker.min.mjs");
  for (let lane = 0; lane < LANES; lane++) workers.push(new PDFWorker());
}

async function load(entry: DocEntry, onBroken: () => void): Promise<PDFDocumentProxy> {
  configure();
  const src = await pdfBytes(entry.path);
  entry.ranged = src.kind === "range";
  const common = {
    worker: workers[entry.lane],
    wasmUrl: pdfjsUrl(""),
    iccUrl: pdfjsUrl(""),
    useSystemFonts: true,
    isEvalSupported: false,
    // Decode JPEG pictures with the browser's own decoder where it has one
    // (Chromium; WebKitGTK has none): several times faster than the script
    // decoder for scanned or photographic artwork.
    isImageDecoderSupported: typeof ImageDecoder !== "undefined",
  };
  if (src.kind === "data") return getDocument({ ...common, data: src.data }).promise;
  const task = getDocument({ ...common, range: src.transport, disableAutoFetch: true, disableStream: true, rangeChunkSize: RANGE_CHUNK });
  src.transport.onFailure = () => {
    onBroken();
    void task.destroy();
  };
  return task.promise;
}

function closeEntry(entry: DocEntry): void {
  if (entry.closed) return;
  entry.closed = true;
  if (documents.get(entry.key) === entry) documents.delete(entry.key);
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
  const entry = pickEntry(path);
  entry.users++;
  entry.lastUsed = ++clock;
  try {
    return await fn(await entry.promise);
  } finally {
    entry.users--;
    entry.lastUsed = ++clock;
    if (entry.users === 0 && documents.get(entry.key) !== entry) closeEntry(entry);
    evictIdle();
  }
}

function openEntry(path: string, lane: number): DocEntry {
  const key = laneKey(lane, path);
  const fresh: DocEntry = {
    path,
    key,
    lane,
    promise: Promise.resolve(null as never),
    users: 0,
    lastUsed: 0,
    closed: false,
    ranged: false,
  };
  // A document whose bytes can no longer be read is dropped; the next
  // request opens it anew.
  const drop = () => {
    if (documents.get(key) === fresh) documents.delete(key);
  };
  fresh.promise = load(fresh, drop);
  fresh.promise.catch(drop);
  documents.set(key, fresh);
  return fresh;
}

/** The open copy of a file with the fewest users; a second copy when the first is busy. */
function pickEntry(path: string): DocEntry {
  const first = documents.get(laneKey(0, path)) ?? openEntry(path, 0);
  let best = first;
  for (let lane = 1; lane < LANES; lane++) {
    const other = documents.get(laneKey(lane, path));
    if (other) {
      if (other.users < best.users) best = other;
    } else if (first.ranged && first.users > 0 && best.users > 0) {
      return openEntry(path, lane);
    }
  }
  return best;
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

/** Closes a file's documents (its file was removed from the list). */
export function forgetDocument(path: string): void {
  for (let lane = 0; lane < LANES; lane++) {
    const entry = documents.get(laneKey(lane, path));
    if (!entry) continue;
    documents.delete(entry.key);
    if (entry.users === 0) closeEntry(entry); // otherwise its last user closes it
  }
}

/** Closes every idle document. */
export function forgetAllDocuments(): void {
  for (const e of [...documents.values()]) forgetDocument(e.path);
}
