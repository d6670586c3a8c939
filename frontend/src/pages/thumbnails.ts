// Thumbnails of the page list, drawn by the backend: an <img> per card whose
// address is the page's picture, loaded as its card comes into view. An
// IntersectionObserver on the page grid queues the visible cards, a few
// pictures are asked for at once, and a card that scrolls away before its
// turn is never asked for. The image loads its picture itself: fetching the
// bytes in script and showing them through an object address cost the page
// about a fifth of its time while scrolling, most of it the browser's
// synchronous registration of each address.

import { renderCache, thumbnailKey, type CachedPicture } from "./render_cache";
import { loadImage, pictureAddress, type ServedPicture } from "./page_pictures";
import type { PageRef } from "../model/types";

// Thumbnails are this wide in CSS pixels; the backend draws a file's first
// thumbnails ahead at this width (kThumbnailWidth in src/render/page_drawing.h).
const THUMB_WIDTH = 120;

/**
 * Device pixels per CSS pixel of a thumbnail: the screen's ratio, so that a
 * HiDPI screen shows sharp pages, at least 1 and at most 3 (the pictures grow
 * with its square).
 */
function thumbnailScale(devicePixelRatio: number): number {
  const r = Number.isFinite(devicePixelRatio) ? devicePixelRatio : 1;
  return Math.min(3, Math.max(1, r));
}

/** The width a thumbnail is drawn at on this screen, in device pixels. */
function thumbnailPixels(): number {
  return Math.round(THUMB_WIDTH * thumbnailScale(window.devicePixelRatio));
}
/** Pictures asked for at once: enough to keep the backend's workers busy. */
const PARALLEL_FETCHES = 6;

interface Job {
  img: HTMLImageElement;
  watched: Element;
  page: PageRef;
  generation: number;
}

/**
 * The address of a page's thumbnail: 120 CSS px wide at the screen's pixel
 * ratio, with its own rotation. Besides
 * the file's version it carries the render cache's, so that pictures dropped
 * from the render cache (file removed, everything cleared) are asked for anew
 * rather than shown again from the browser's images.
 */
function thumbnailAddress(page: PageRef): string {
  const dropped = renderCache.version(page.filePath);
  return `${pictureAddress(page.filePath, page.pageNo, thumbnailPixels(), 0)}&c=${dropped}`;
}

/** Shows a picture drawn at `scale` device pixels per CSS pixel in a card's image. */
async function showPicture(img: HTMLImageElement, url: string, scale: number): Promise<ServedPicture> {
  const size = await loadImage(img, url);
  img.width = Math.round(size.width / scale);
  img.height = Math.round(size.height / scale);
  img.dataset.thumb = "drawn";
  return { kind: "served", url, bytes: 0, width: size.width, height: size.height };
}

/** The grey placeholder of a page that could not be drawn, in place of its image. */
function showPlaceholder(img: HTMLImageElement, pageNo: number): void {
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

function asServed(pic: CachedPicture | undefined): ServedPicture | undefined {
  return pic && "kind" in pic && pic.kind === "served" ? pic : undefined;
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
    if (asServed(renderCache.get(thumbnailKey(page.filePath, page.pageNo, thumbnailPixels())))) {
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
      void this.draw(job).finally(() => {
        this.running--;
        this.pump();
      });
    }
  }

  /** Shows the picture the render cache names, else asks for it and keeps its address there. */
  private async draw(job: Job): Promise<void> {
    const { img, page } = job;
    const pixels = thumbnailPixels();
    const key = thumbnailKey(page.filePath, page.pageNo, pixels);
    const current = () => job.generation === this.generation && img.isConnected;
    const url = asServed(renderCache.get(key))?.url ?? thumbnailAddress(page);
    try {
      const pic = await showPicture(img, url, pixels / THUMB_WIDTH);
      renderCache.set(key, pic);
    } catch {
      if (current()) showPlaceholder(img, page.pageNo);
    }
  }
}
