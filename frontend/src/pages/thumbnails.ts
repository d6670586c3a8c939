// Draws page thumbnails as their cards come into view. Cards register their
// canvas; an IntersectionObserver on the page grid queues the visible ones,
// a few renders run at once, and a card that scrolls away before its turn is
// skipped. Finished pictures go to the render cache, so a redrawn grid shows
// them at once.

import { renderCache, thumbnailKey, type CachedPicture } from "./render_cache";
import { pageSize, renderPage, withPage } from "./pdf_service";
import type { PageRef } from "../model/types";

export const THUMB_WIDTH = 120;
const PARALLEL_RENDERS = 4;

interface Job {
  canvas: HTMLCanvasElement;
  page: PageRef;
  generation: number;
}

/** Renders one page 120 px wide (with its own rotation) for the page list. */
export async function renderThumbnail(page: PageRef): Promise<CachedPicture> {
  return withPage(page.filePath, page.pageNo, async (p) => {
    const rotation = p.rotate;
    const scale = THUMB_WIDTH / pageSize(p, rotation).width;
    return renderPage(p, scale, rotation);
  });
}

/** Draws a picture onto a thumbnail canvas at the picture's own size. */
export function paintPicture(canvas: HTMLCanvasElement, pic: CachedPicture): void {
  canvas.dataset.thumb = "drawn";
  canvas.width = pic.width;
  canvas.height = pic.height;
  canvas.getContext("2d")?.drawImage(pic, 0, 0);
}

/** The grey placeholder of a page that could not be drawn. */
export function paintPlaceholder(canvas: HTMLCanvasElement, pageNo: number): void {
  canvas.dataset.thumb = "failed";
  const ctx = canvas.getContext("2d");
  if (!ctx) return;
  ctx.fillStyle = "#e8e8f0";
  ctx.fillRect(0, 0, canvas.width, canvas.height);
  ctx.fillStyle = "#999";
  ctx.font = "9px sans-serif";
  ctx.textAlign = "center";
  ctx.textBaseline = "middle";
  ctx.fillText(`p.${pageNo}`, canvas.width / 2, canvas.height / 2);
}

const inflight = new Map<string, Promise<CachedPicture>>();

/** The cached thumbnail, or one render shared by everyone who asks meanwhile. */
function thumbnailPicture(page: PageRef, key: string): Promise<CachedPicture> {
  const cached = renderCache.get(key);
  if (cached) return Promise.resolve(cached);
  let p = inflight.get(key);
  if (!p) {
    p = renderThumbnail(page).then(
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

  /** Shows a card's thumbnail: at once from the cache, else when it comes into view. */
  add(canvas: HTMLCanvasElement, page: PageRef): void {
    const cached = renderCache.get(thumbnailKey(page.filePath, page.pageNo, THUMB_WIDTH));
    if (cached) {
      paintPicture(canvas, cached);
      return;
    }
    const job: Job = { canvas, page, generation: this.generation };
    if (!this.observer) {
      this.enqueue(job);
      return;
    }
    this.jobs.set(canvas, job);
    this.observer.observe(canvas);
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
    while (this.running < PARALLEL_RENDERS && this.queue.length) {
      const job = this.queue.shift()!;
      this.jobs.delete(job.canvas);
      this.observer?.unobserve(job.canvas);
      this.running++;
      void this.draw(job).finally(() => {
        this.running--;
        this.pump();
      });
    }
  }

  private async draw(job: Job): Promise<void> {
    const { canvas, page } = job;
    const key = thumbnailKey(page.filePath, page.pageNo, THUMB_WIDTH);
    try {
      const pic = await thumbnailPicture(page, key);
      if (job.generation === this.generation && canvas.isConnected) paintPicture(canvas, pic);
    } catch {
      if (job.generation === this.generation && canvas.isConnected) paintPlaceholder(canvas, page.pageNo);
    }
  }
}
