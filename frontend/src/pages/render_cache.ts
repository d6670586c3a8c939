// Finished page pictures by key, shared by thumbnails and the cover preview.
// Keys begin with the file path and "#", so a removed file's pictures can be
// dropped together. Pictures are kept as the backend served them: a
// thumbnail as the address its image was loaded from (the browser keeps the
// picture, as it keeps every image of the page, so the address weighs
// nothing here), a preview slot as its encoded bytes, decoded into the slot's
// canvas when it is drawn. Decoded pixels are not kept: a slot's picture
// takes about a tenth of its pixels' memory. All within a budget of encoded
// bytes, the least recently used going first and simply fetched again when
// needed.

import type { EncodedPicture, ServedPicture } from "./page_pictures";

export type CachedPicture = ServedPicture | EncodedPicture;

// Every thumbnail of a few large files and the slot pictures of a few
// hundred sets: a picture dropped from here comes again from the backend's
// own cache of finished pictures, not drawn again.
const DEFAULT_BUDGET_BYTES = 64 * 1024 * 1024;

export class RenderCache {
  private entries = new Map<string, CachedPicture>();
  private bytes = 0;
  private clears = 0;
  private removals = new Map<string, number>();

  constructor(private budget = DEFAULT_BUDGET_BYTES) {}

  get size(): number {
    return this.entries.size;
  }

  get usedBytes(): number {
    return this.bytes;
  }

  /**
   * The version of a file's pictures: it changes whenever they are dropped
   * (the file removed, everything cleared), so that addresses made with it
   * name pictures asked for after that.
   */
  version(path: string): string {
    return `${this.clears}.${this.removals.get(path) ?? 0}`;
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
  }

  /** Drops every picture of a file (keys beginning with the path and "#"). */
  removeFile(path: string): void {
    const prefix = `${path}#`;
    for (const k of [...this.entries.keys()]) if (k.startsWith(prefix)) this.delete(k);
    this.removals.set(path, (this.removals.get(path) ?? 0) + 1);
  }

  clear(): void {
    for (const k of [...this.entries.keys()]) this.delete(k);
    this.clears++;
  }
}

function pictureBytes(pic: CachedPicture): number {
  return pic.bytes;
}

/** The interface's one render cache. */
export const renderCache = new RenderCache();

/** Cache key of a page thumbnail drawn at a given width. */
export function thumbnailKey(filePath: string, pageNo: number, width: number): string {
  return `${filePath}#${pageNo}#w${width}`;
}
