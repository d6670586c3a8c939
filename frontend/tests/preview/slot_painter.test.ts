// @vitest-environment jsdom
// A slot drawing that fails shows the grey slot; one stopped because its card
// left the view leaves the canvas as it was and stores nothing. A slot's
// picture is kept encoded and drawn again from it.
import { beforeEach, describe, expect, it, vi } from "vitest";

const fetchPicture = vi.fn();
vi.mock("../../src/pages/page_pictures", async (real) => ({
  ...(await real<typeof import("../../src/pages/page_pictures")>()),
  fetchPicture: (...a: unknown[]) => fetchPicture(...a),
}));

import { renderCache } from "../../src/pages/render_cache";
import { paintSlot } from "../../src/preview/slot_painter";
import { spineBand } from "../../src/preview/slot_geometry";
import { pageRef } from "../support/fixtures";

let fills: string[];
let drawn: HTMLCanvasElement[];
const decoded: { close: () => void; closed: boolean }[] = [];

beforeEach(() => {
  fetchPicture.mockReset();
  renderCache.clear();
  fills = [];
  drawn = [];
  decoded.length = 0;
  HTMLCanvasElement.prototype.getContext = function (this: HTMLCanvasElement) {
    const canvas = this;
    return {
      set fillStyle(v: string) {
        fills.push(v);
      },
      fillRect: () => undefined,
      drawImage: () => drawn.push(canvas),
    };
  } as never;
  // jsdom decodes no pictures: a decoded picture is its size and whether it was let go.
  globalThis.createImageBitmap = vi.fn(async () => {
    const bitmap = { width: 400, height: 566, closed: false, close: () => (bitmap.closed = true) };
    decoded.push(bitmap);
    return bitmap;
  }) as never;
});

function slotCanvas(): HTMLCanvasElement {
  const canvas = document.createElement("canvas");
  canvas.width = 40;
  canvas.height = 60;
  document.body.appendChild(canvas);
  return canvas;
}

const drawing = { page: pageRef(1), slotAngle: 0, slot: "front" as const, thickness: 10, bleed: 0 };

describe("a slot drawing that does not finish", () => {
  it.each([
    ["fails", false, "failed", ["#e8e8f0"]],
    ["is stopped", true, undefined, []],
  ])("%s: the canvas shows %s", async (_what, stop, paint, expectedFills) => {
    const canvas = slotCanvas();
    const stopper = new AbortController();
    fetchPicture.mockImplementation((_p, _n, _w, _r, signal?: AbortSignal) => {
      if (stop) stopper.abort();
      return Promise.reject(signal?.aborted ? new DOMException("stopped", "AbortError") : new Error("HTTP 422"));
    });
    await paintSlot(canvas, drawing, stopper.signal);
    expect(fetchPicture).toHaveBeenCalledWith("/docs/a.pdf", 1, expect.any(Number), 0, stopper.signal, undefined);
    expect(canvas.dataset.paint).toBe(paint);
    expect(fills).toEqual(expectedFills);
    expect(renderCache.size).toBe(0);
  });
});

describe("what a slot asks the backend for", () => {
  it.each([
    ["front", 0, false],
    ["back", 90, false],
    ["spine", 0, true],
    ["spine", 90, true],
  ] as const)("a %s turned %d asks for only the middle band: %s", async (slot, angle, banded) => {
    const canvas = slotCanvas();
    canvas.width = 28;
    canvas.height = 1098;
    fetchPicture.mockRejectedValue(new Error("HTTP 422"));
    await paintSlot(canvas, { ...drawing, slot, slotAngle: angle, thickness: 10 });
    const [, , width, rotation, , band] = fetchPicture.mock.calls[0];
    expect(rotation).toBe(angle);
    if (!banded) {
      expect(band).toBeUndefined();
      return;
    }
    // The strip of the page as wide as the thickness: 10 of 210 (or 297 mm turned).
    const m = 10 / (angle === 90 ? 297 : 210);
    expect(band).toEqual(spineBand(Math.round(width), m));
    expect(band.width).toBeLessThan(Math.round(width) / 10);
  });
});

describe("the slot's picture in the render cache", () => {
  it("keeps the served bytes, not pixels, and draws the slot again from them without asking the backend", async () => {
    const jpeg = new Blob([new Uint8Array(5000)], { type: "image/jpeg" });
    fetchPicture.mockResolvedValue(jpeg);
    const first = slotCanvas();
    await paintSlot(first, drawing);
    expect(first.dataset.paint).toBe("drawn");
    expect(renderCache.usedBytes).toBe(5000);

    const again = slotCanvas();
    await paintSlot(again, drawing);
    expect(fetchPicture).toHaveBeenCalledTimes(1);
    expect(again.dataset.paint).toBe("drawn");
    expect(drawn).toEqual([first, again]);
    expect(renderCache.size).toBe(1);
    // Decoded pixels are let go once drawn.
    expect(decoded.map((b) => b.closed)).toEqual([true, true]);
  });

  it("does not draw into a canvas that was sized anew while its picture came", async () => {
    const canvas = slotCanvas();
    fetchPicture.mockImplementation(async () => {
      canvas.width = 80;
      return new Blob([new Uint8Array(10)]);
    });
    await paintSlot(canvas, drawing);
    expect(drawn).toEqual([]);
    expect(canvas.dataset.paint).toBeUndefined();
    expect(decoded[0].closed).toBe(true);
  });
});
