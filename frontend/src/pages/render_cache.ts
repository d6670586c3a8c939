// Finished page pictures by key, shared by thumbnails and the cover preview.
// Keys begin with the file path and "#", so a removed file's pictures can be
// dropped together. Thumbnails are kept as the pictures the backend served
// (object addresses of their bytes), preview slots as finished drawings;
// all within a memory budget, the least recently used going first and simply
// fetched or drawn again when needed.

import type { ServedPicture } from "./page_pictures";

export type CachedPicture = ImageBitmap | HTMLCanvasElement | ServedPicture;

// About eight sets of finished slot drawings at twice the screen's pixels
// (7.4 MB a set) besides every thumbnail: a drawing dropped from here is
// fetched again from the backend's own cache of finished pictures, not drawn
// again.
const DEFAULT_BUDGET_BYTES = 64 * 1024 * 1024;

export class RenderCache {
  private entries = new Map<string, CachedPicture>();
  private bytes = 0;

  constructor(private budget = DEFAULT_BUDGET_BYTES) {}

  get size(): number {
    return this.entries.size;
  }

  get usedBytes(): number {
    return this.bytes;
  }

  get(key: string): CachedPicture | undefined {
    const pic = this.entries.get(key);
    if (pic) {
      // Most recently used last.
      this.entries.delete(key);
      this.entries.set(key, pic);
    }
    return pic;
  }

  set(key: string, pic: CachedPicture): void {
    this.delete(key);
    this.entries.set(key, pic);
    this.bytes += pictureBytes(pic);
    for (const [k] of this.entries) {
      if (this.bytes <= this.budget || k === key) break;
      this.delete(k);
    }
  }

  delete(key: string): void {
    const pic = this.entries.get(key);
    if (!pic) return;
    this.entries.delete(key);
    this.bytes -= pictureBytes(pic);
    release(pic);
  }

  /** Drops every picture of a file (keys beginning with the path and "#"). */
  removeFile(path: string): void {
    const prefix = `${path}#`;
    for (const k of [...this.entries.keys()]) if (k.startsWith(prefix)) this.delete(k);
  }

  clear(): void {
    for (const k of [...this.entries.keys()]) this.delete(k);
  }
}

/** A finished drawing (not a served picture's address) that a canvas can draw. */
export function isDrawing(pic: CachedPicture | undefined): pic is ImageBitmap | HTMLCanvasElement {
  return pic !== undefined && !isServed(pic);
}

function isServed(pic: CachedPicture): pic is ServedPicture {
  return "kind" in pic && pic.kind === "served";
}

function pictureBytes(pic: CachedPicture): number {
  return isServed(pic) ? pic.bytes : pic.width * pic.height * 4;
}

function release(pic: CachedPicture): void {
  if (isServed(pic)) URL.revokeObjectURL(pic.url);
  else if (typeof ImageBitmap !== "undefined" && pic instanceof ImageBitmap) pic.close();
}

/** The interface's one render cache. */
export const renderCache = new RenderCache();

/** Cache key of a page thumbnail drawn at a given width. */
export function thumbnailKey(filePath: string, pageNo: number, width: number): string {
  return `${filePath}#${pageNo}#w${width}`;
}
