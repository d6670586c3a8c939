// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

// The backend's pictures, scripted per test: each fetch waits until the test
// answers it.
const fetches: { pageNo: number; answer: (ok: boolean) => void }[] = [];
const loads: string[] = [];
vi.mock("../../src/pages/page_pictures", () => ({
  fetchPicture: (_path: string, pageNo: number) =>
    new Promise<Blob>((resolve, reject) =>
      fetches.push({ pageNo, answer: (ok) => (ok ? resolve(new Blob(["jpeg"])) : reject(new Error("500"))) }),
    ),
  // An image that never finishes loading, as a slow decode would.
  loadImage: (_img: HTMLImageElement, url: string) => {
    loads.push(url);
    return new Promise(() => {});
  },
}));

import { renderCache } from "../../src/pages/render_cache";
import { ThumbnailPainter } from "../../src/pages/thumbnails";
import { cardsInView } from "../../src/pages/page_grid";
import { pageRefs, settle } from "../support/fixtures";

let grid: HTMLElement;

beforeEach(() => {
  fetches.length = 0;
  loads.length = 0;
  renderCache.clear();
  URL.createObjectURL = vi.fn(() => `blob:${loads.length}`);
  URL.revokeObjectURL = vi.fn();
  document.body.innerHTML = `<div id="pageList"></div>`;
  grid = document.getElementById("pageList")!;
});

afterEach(() => renderCache.clear());

// Each test its own file: requests a test leaves unanswered stay shared.
function addCards(painter: ThumbnailPainter, n: number, filePath: string): HTMLImageElement[] {
  painter.reset();
  return pageRefs(n, { filePath }).map((page) => {
    const img = document.createElement("img");
    grid.append(img);
    painter.add(img, page);
    return img;
  });
}

describe("thumbnail requests", () => {
  it("keeps six requests out at once and sends the next as soon as a picture arrives, not when its image has loaded", async () => {
    const painter = new ThumbnailPainter(grid);
    addCards(painter, 10, "/d/slow.pdf");
    await settle();
    expect(fetches.map((f) => f.pageNo)).toEqual([1, 2, 3, 4, 5, 6]);
    fetches[0].answer(true);
    fetches[1].answer(true);
    await settle();
    // Two pictures arrived; their images are still loading, and two more requests went out.
    expect(loads).toHaveLength(2);
    expect(fetches.map((f) => f.pageNo)).toEqual([1, 2, 3, 4, 5, 6, 7, 8]);
  });

  it("shows the grey placeholder for a picture the backend could not draw, and goes on with the rest", async () => {
    const painter = new ThumbnailPainter(grid);
    addCards(painter, 7, "/d/failing.pdf");
    await settle();
    fetches[2].answer(false);
    await settle();
    expect(grid.querySelectorAll('canvas[data-thumb="failed"]')).toHaveLength(1);
    expect(grid.children[2].tagName).toBe("CANVAS");
    expect(fetches.map((f) => f.pageNo)).toEqual([1, 2, 3, 4, 5, 6, 7]);
  });
});

describe("a new grid's first screen", () => {
  // An observer that has not reported yet, as on a grid not laid out.
  class SilentObserver {
    observe(): void {}
    unobserve(): void {}
    disconnect(): void {}
  }

  it("asks for the cards known to be in view at once and leaves the rest to the observer", async () => {
    vi.stubGlobal("IntersectionObserver", SilentObserver);
    try {
      const painter = new ThumbnailPainter(grid);
      painter.reset();
      pageRefs(10, { filePath: "/d/first-screen.pdf" }).forEach((page, i) => {
        const img = document.createElement("img");
        grid.append(img);
        painter.add(img, page, img, i < 3);
      });
      await settle();
      expect(fetches.map((f) => f.pageNo)).toEqual([1, 2, 3]);
    } finally {
      vi.unstubAllGlobals();
    }
  });

  it.each([
    // width, height: columns of 72 px cards 5 px apart, rows of 104 px cards
    [72, 104, 1],
    [148, 104, 1],
    [149, 104, 2],
    [400, 500, 25],
    [400, 0, 0],
  ])("a grid %i x %i px shows %i cards at its top", (width, height, cards) => {
    expect(cardsInView(width, height)).toBe(cards);
  });
});
