// Thumbnails of the page list, drawn by the backend: an <img> per card,
// loaded as its card comes into view. An IntersectionObserver on the page
// grid queues the visible cards, a few pictures are fetched at once, and a
// card that scrolls away before its turn is never asked for. Fetched
// pictures go to the render cache, so a redrawn grid shows them at once.

import { renderCache, thumbnailKey, type CachedPicture } from "./render_cache";
import { fetchPicture, loadImage, type ServedPicture } from "./page_pictures";
import type { PageRef } from "../model/types";

export const THUMB_WIDTH = 120;
/** Pictures asked for at once: enough to keep the backend's workers busy. */
const PARALLEL_FETCHES = 6;

interface Job {
  img: HTMLImageElement;
  watched: Element;
  page: PageRef;
  generation: number;
}

/** Fetches one page 120 px wide (with its own rotation) for the page list. */
export async function fetchThumbnail(page: PageRef): Promise<ServedPicture> {
  const blob = await fetchPicture(page.filePath, page.pageNo, THUMB_WIDTH, 0);
  return { kind: "served", url: URL.createObjectURL(blob), bytes: blob.size, width: THUMB_WIDTH, height: 0 };
}

/** Shows a served picture in a card's image at the picture's own size. */
export async function showPicture(img: HTMLImageElement, pic: ServedPicture): Promise<void> {
  const size = await loadImage(img, pic.url);
  img.width = size.width;
  img.height = size.height;
  img.dataset.thumb = "drawn";
}

/** The grey placeholder of a page that could not be drawn, in place of its image. */
export function showPlaceholder(img: HTMLImageElement, pageNo: number): void {
  const canvas = document.createElement("canvas");
  canvas.width = 60;
  canvas.height = 80;
  canvas.className = img.className;
  canvas.dataset.thumb = "failed";
  const ctx = canvas.getContext("2d");
  if (ctx) {
    ctx.fillStyle = "#e8e8f0";
    ctx.fillRect(0, 0, canvas.width, canvas.height);
    ctx.fillStyle = "#999";
    ctx.font = "9px sans-serif";
    ctx.textAlign = "center";
    ctx.textBaseline = "middle";
    ctx.fillText(`p.${pageNo}`, canvas.width / 2, canvas.height / 2);
  }
  img.replaceWith(canvas);
}

const inflight = new Map<string, Promise<ServedPicture>>();

function asServed(pic: CachedPicture | undefined): ServedPicture | undefined {
  return pic && "kind" in pic && pic.kind === "served" ? pic : undefined;
}

/** The cached thumbnail, or one fetch shared by everyone who asks meanwhile. */
function thumbnailPicture(page: PageRef, key: string): Promise<ServedPicture> {
  const cached = asServed(renderCache.get(key));
  if (cached) return Promise.resolve(cached);
  let p = inflight.get(key);
  if (!p) {
    p = fetchThumbnail(page).then(
      (pic) => {
        inflight.delete(key);
        renderCache.set(key, pic);
        return pic;
      },
      (err: unknown) => {
        inflight.delete(key);
        throw err;
      },
    );
    inflight.set(key, p);
  }
  return p;
}

export class ThumbnailPainter {
  private observer: IntersectionObserver | null = null;
  private jobs = new Map<Element, Job>();
  private queue: Job[] = [];
  private running = 0;
  private generation = 0;

  constructor(private root: HTMLElement) {}

  /** Forgets every card of the previous grid. */
  reset(): void {
    this.generation++;
    this.observer?.disconnect();
    this.jobs.clear();
    this.queue = [];
    this.observer =
      typeof IntersectionObserver === "undefined"
        ? null
        : new IntersectionObserver((entries) => this.onIntersect(entries), {
            root: this.root,
            rootMargin: "300px 0px",
          });
  }

  /**
   * Shows a card's thumbnail: at once from the cache, else when `watched`
   * (the image, or the card that holds it) comes near the view. A card known
   * to be in view (`inView`) is asked for now: the observer's first report
   * on a new grid comes only after the grid has been laid out and painted.
   */
  add(img: HTMLImageElement, page: PageRef, watched: Element = img, inView = false): void {
    const job: Job = { img, watched, page, generation: this.generation };
    if (asServed(renderCache.get(thumbnailKey(page.filePath, page.pageNo, THUMB_WIDTH)))) {
      void this.draw(job);
      return;
    }
    if (!this.observer || inView) {
      this.enqueue(job);
      return;
    }
    this.jobs.set(watched, job);
    this.observer.observe(watched);
  }

  private onIntersect(entries: IntersectionObserverEntry[]): void {
    for (const e of entries) {
      const job = this.jobs.get(e.target);
      if (!job) continue;
      if (e.isIntersecting) this.enqueue(job);
      else this.queue = this.queue.filter((j) => j !== job);
    }
    this.pump();
  }

  private enqueue(job: Job): void {
    if (!this.queue.includes(job)) this.queue.push(job);
    this.pump();
  }

  private pump(): void {
    while (this.running < PARALLEL_FETCHES && this.queue.length) {
      const job = this.queue.shift()!;
      this.jobs.delete(job.watched);
      this.observer?.unobserve(job.watched);
      this.running++;
      // The slot is free once the picture has arrived: the next request
      // goes out while this one's image is still being loaded.
      let released = false;
      const release = () => {
        if (released) return;
        released = true;
        this.running--;
        this.pump();
      };
      void this.draw(job, release).finally(release);
    }
  }

  private async draw(job: Job, fetched: () => void = () => {}): Promise<void> {
    const { img, page } = job;
    const key = thumbnailKey(page.filePath, page.pageNo, THUMB_WIDTH);
    const current = () => job.generation === this.generation && img.isConnected;
    let pic: ServedPicture;
    try {
      pic = await thumbnailPicture(page, key);
    } catch {
      fetched();
      if (current()) showPlaceholder(img, page.pageNo);
      return;
    }
    fetched();
    try {
      if (current()) await showPicture(img, pic);
    } catch {
      if (current()) showPlaceholder(img, page.pageNo);
    }
  }
}
