// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

// The backend's pictures, scripted per test: each image's load waits until
// the test answers it with a page 120 x 170 drawn at the width asked for.
const loads: { url: string; answer: (ok: boolean) => void }[] = [];
const widthOf = (url: string) => Number(new URLSearchParams(url.split("?")[1]).get("w"));
vi.mock("../../src/pages/page_pictures", () => ({
  pictureAddress: (path: string, pageNo: number, width: number) => `page-image?path=${path}&page=${pageNo}&w=${width}`,
  loadImage: (_img: HTMLImageElement, url: string) =>
    new Promise<{ width: number; height: number }>((resolve, reject) =>
      loads.push({
        url,
        answer: (ok) =>
          ok ? resolve({ width: widthOf(url), height: Math.round((widthOf(url) * 170) / 120) }) : reject(new Error("422")),
      }),
    ),
}));

import { renderCache } from "../../src/pages/render_cache";
import { ThumbnailPainter } from "../../src/pages/thumbnails";
import { cardsInView } from "../../src/pages/page_grid";
import { pageRefs, settle } from "../support/fixtures";

let grid: HTMLElement;

beforeEach(() => {
  loads.length = 0;
  renderCache.clear();
  document.body.innerHTML = `<div id="pageList"></div>`;
  grid = document.getElementById("pageList")!;
});

afterEach(() => renderCache.clear());

const pageOf = (url: string) => Number(new URLSearchParams(url.split("?")[1]).get("page"));

// Each test its own file: loads a test leaves unanswered stay shared.
function addCards(painter: ThumbnailPainter, n: number, filePath: string): HTMLImageElement[] {
  painter.reset();
  grid.textContent = "";
  return pageRefs(n, { filePath }).map((page) => {
    const img = document.createElement("img");
    grid.append(img);
    painter.add(img, page);
    return img;
  });
}

describe("thumbnail requests", () => {
  it("keeps six pictures out at once and asks for the next as soon as one arrives", async () => {
    const painter = new ThumbnailPainter(grid);
    const imgs = addCards(painter, 10, "/d/slow.pdf");
    await settle();
    expect(loads.map((l) => pageOf(l.url))).toEqual([1, 2, 3, 4, 5, 6]);
    loads[0].answer(true);
    loads[1].answer(true);
    await settle();
    expect(loads.map((l) => pageOf(l.url))).toEqual([1, 2, 3, 4, 5, 6, 7, 8]);
    expect(imgs[0].dataset.thumb).toBe("drawn");
    expect([imgs[0].width, imgs[0].height]).toEqual([120, 170]);
  });

  it.each([
    [1, 120],
    [2, 240],
    [1.5, 180],
    [4, 360],
  ])("asks for pictures at the screen's pixel ratio %d (%d px) and shows them 120 CSS px wide", async (ratio, pixels) => {
    vi.stubGlobal("devicePixelRatio", ratio);
    try {
      const painter = new ThumbnailPainter(grid);
      const imgs = addCards(painter, 1, `/d/ratio-${ratio}.pdf`);
      await settle();
      expect(widthOf(loads[0].url)).toBe(pixels);
      loads[0].answer(true);
      await settle();
      expect([imgs[0].width, imgs[0].height]).toEqual([120, 170]);
      // The same card again shows the picture from its first address.
      addCards(painter, 1, `/d/ratio-${ratio}.pdf`);
      await settle();
      expect(loads.map((l) => l.url)).toEqual([loads[0].url, loads[0].url]);
    } finally {
      vi.unstubAllGlobals();
    }
  });

  it("shows the grey placeholder for a picture the backend could not draw, and goes on with the rest", async () => {
    const painter = new ThumbnailPainter(grid);
    addCards(painter, 7, "/d/failing.pdf");
    await settle();
    loads[2].answer(false);
    await settle();
    expect(grid.querySelectorAll('canvas[data-thumb="failed"]')).toHaveLength(1);
    expect(grid.children[2].tagName).toBe("CANVAS");
    expect(loads.map((l) => pageOf(l.url))).toEqual([1, 2, 3, 4, 5, 6, 7]);
  });

  it("shows a redrawn grid's pictures from their first addresses, and asks anew once the file's pictures are dropped", async () => {
    const painter = new ThumbnailPainter(grid);
    addCards(painter, 2, "/d/again.pdf");
    await settle();
    const first = loads.map((l) => l.url);
    loads.forEach((l) => l.answer(true));
    await settle();

    loads.length = 0;
    addCards(painter, 2, "/d/again.pdf");
    await settle();
    expect(loads.map((l) => l.url)).toEqual(first);

    loads.length = 0;
    renderCache.removeFile("/d/again.pdf");
    addCards(painter, 2, "/d/again.pdf");
    await settle();
    expect(loads).toHaveLength(2);
    expect(loads.map((l) => l.url).filter((u) => first.includes(u))).toEqual([]);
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
      expect(loads.map((l) => pageOf(l.url))).toEqual([1, 2, 3]);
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
