// Page pictures drawn by the backend. Both hosts serve page N of a file the
// backend has read (GetPageInfo answered for it) drawn W pixels wide and
// turned R degrees clockwise on top of the page's own rotation:
// "page-image?path=P&page=N&w=W&rot=R" gives a JPEG. The address also
// carries the file's version ("&v=", see file_versions.ts): the hosts ignore
// it, the browser keeps images by address.

import { fileVersion } from "./file_versions";

/** The hosts draw at most this wide. */
export const MAX_PICTURE_WIDTH = 4096;

/** Columns of a picture: `width` columns from column `x`. */
interface PictureBand {
  x: number;
  width: number;
}

/** The width in pixels of the picture the hosts draw when asked for `width`. */
function pictureWidth(width: number): number {
  return Math.min(MAX_PICTURE_WIDTH, Math.max(1, Math.round(width)));
}

/** A served picture kept by the render cache as the address an image loaded it from. */
export interface ServedPicture {
  kind: "served";
  url: string;
  /** Bytes held by the render cache itself: none, the browser keeps the image. */
  bytes: number;
  width: number;
  height: number;
}

// The browser host wants its token on every request; the window host
// ignores it.
function tokenHeaders(): Record<string, string> {
  const token = new URLSearchParams(window.location.search).get("token") ?? "";
  return token ? { "X-Quarvel-Token": token } : {};
}

/** A served picture kept as its bytes, decoded into a canvas each time it is drawn. */
export interface EncodedPicture {
  kind: "encoded";
  blob: Blob;
  /** Encoded size in bytes. */
  bytes: number;
  width: number;
  height: number;
}

/** The address of a page picture (or of a band of its columns), relative to the interface page. */
export function pictureAddress(
  path: string,
  pageNo: number,
  width: number,
  rotation: number,
  band?: PictureBand,
): string {
  const q = new URLSearchParams({ path, page: String(pageNo), w: String(pictureWidth(width)), rot: String(rotation) });
  if (band) {
    q.set("bx", String(band.x));
    q.set("bw", String(band.width));
  }
  const version = fileVersion(path);
  if (version) q.set("v", version);
  return `page-image?${q.toString()}`;
}

/** Fetches a page picture; fails on any answer but a picture. */
export async function fetchPicture(
  path: string,
  pageNo: number,
  width: number,
  rotation: number,
  signal?: AbortSignal,
  band?: PictureBand,
): Promise<Blob> {
  const url = new URL(pictureAddress(path, pageNo, width, rotation, band), document.baseURI).href;
  const r = await fetch(url, { headers: tokenHeaders(), signal });
  if (!r.ok) throw new Error(`HTTP ${r.status}: ${await r.text().catch(() => "")}`);
  return r.blob();
}

/** Loads an image element from an address; resolves with its natural size. */
export function loadImage(img: HTMLImageElement, url: string): Promise<{ width: number; height: number }> {
  return new Promise((resolve, reject) => {
    img.onload = () => resolve({ width: img.naturalWidth, height: img.naturalHeight });
    img.onerror = () => reject(new Error("picture not readable"));
    img.src = url;
  });
}
