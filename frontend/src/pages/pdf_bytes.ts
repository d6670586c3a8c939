// Where PDF.js gets a source file's bytes from. The backend's GetPdfFileData
// returns the whole file as Base64; when the host can also serve the bytes of
// an added file by range, PDF.js reads only the parts it needs, which makes
// the first pages of a large file appear without reading all of it.

import { call } from "../backend";

export type PdfBytes =
  | { kind: "data"; data: Uint8Array }
  | { kind: "url"; url: string; httpHeaders?: Record<string, string> };

export type PdfBytesProvider = (path: string) => Promise<PdfBytes>;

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

let provider: PdfBytesProvider = wholeFileFromBackend;

export function setPdfBytesProvider(p: PdfBytesProvider): void {
  provider = p;
}

export function pdfBytes(path: string): Promise<PdfBytes> {
  return provider(path);
}
