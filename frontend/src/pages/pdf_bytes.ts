// Where PDF.js gets a source file's bytes from.
//
// The hosts serve the bytes of a file that the backend has read as a PDF
// (GetPageInfo answered for it) by range: "pdf-file/size?path=P" gives
// {"size": N} and "pdf-file/bytes?path=P&start=S&end=E" the bytes S..E-1.
// PDF.js then reads only the parts it needs, so the first pages of a file of
// hundreds of megabytes appear without reading all of it. Where the host does
// not serve a file, the whole file comes through GetPdfFileData (Base64).

import { PDFDataRangeTransport } from "pdfjs-dist";
import { call } from "../backend";

export type PdfBytes = { kind: "data"; data: Uint8Array } | { kind: "range"; transport: HostRangeTransport };

/** Decodes standard Base64 text (one line, "=" padding) into bytes. */
export function decodeBase64(text: string): Uint8Array {
  const fromBase64 = (Uint8Array as unknown as { fromBase64?: (s: string) => Uint8Array }).fromBase64;
  if (typeof fromBase64 === "function") return fromBase64(text);
  const bin = atob(text);
  const out = new Uint8Array(bin.length);
  for (let i = 0; i < bin.length; i++) out[i] = bin.charCodeAt(i);
  return out;
}

/** The whole file through GetPdfFileData. */
export async function wholeFileFromBackend(path: string): Promise<PdfBytes> {
  const text = await call<string>("GetPdfFileData", path);
  return { kind: "data", data: decodeBase64(text) };
}

// The browser host wants its token on every request; the window host
// ignores it.
function tokenHeaders(): Record<string, string> {
  const token = new URLSearchParams(window.location.search).get("token") ?? "";
  return token ? { "X-Quarvel-Token": token } : {};
}

function fileUrl(what: "size" | "bytes", path: string, extra = ""): string {
  return new URL(`pdf-file/${what}?path=${encodeURIComponent(path)}${extra}`, document.baseURI).href;
}

async function fetchRange(path: string, start: number, end: number): Promise<Uint8Array> {
  const r = await fetch(fileUrl("bytes", path, `&start=${start}&end=${end}`), { headers: tokenHeaders() });
  if (!r.ok) throw new Error(`HTTP ${r.status}`);
  const bytes = new Uint8Array(await r.arrayBuffer());
  if (bytes.length !== end - start) throw new Error("short read");
  return bytes;
}

/** Size of a file the host serves, or null when it does not serve it. */
async function servedSize(path: string): Promise<number | null> {
  try {
    const r = await fetch(fileUrl("size", path), { headers: tokenHeaders() });
    if (!r.ok) return null;
    const body = (await r.json()) as { size?: unknown };
    return typeof body.size === "number" && body.size > 0 ? body.size : null;
  } catch {
    return null;
  }
}

/** Reads the parts of a file PDF.js asks for from the host. */
export class HostRangeTransport extends PDFDataRangeTransport {
  /** Called when a read fails for good; the document is then dropped. */
  onFailure: (() => void) | null = null;

  constructor(
    private path: string,
    length: number,
    initial: Uint8Array,
  ) {
    super(length, initial);
  }

  override requestDataRange(begin: number, end: number): void {
    const attempt = (left: number): void => {
      fetchRange(this.path, begin, end).then(
        (chunk) => this.onDataRange(begin, chunk),
        () => (left > 0 ? attempt(left - 1) : this.onFailure?.()),
      );
    };
    attempt(1);
  }
}

/** First bytes handed to PDF.js with the transport. */
const INITIAL_BYTES = 64 * 1024;

/** By range from the host when it serves the file, else the whole file. */
export async function pdfBytes(path: string): Promise<PdfBytes> {
  const size = await servedSize(path);
  if (size !== null) {
    try {
      const initial = await fetchRange(path, 0, Math.min(size, INITIAL_BYTES));
      if (size <= INITIAL_BYTES) return { kind: "data", data: initial };
      return { kind: "range", transport: new HostRangeTransport(path, size, initial) };
    } catch {
      // fall through to the whole file
    }
  }
  return wholeFileFromBackend(path);
}

