// The backend's page pictures look like PDF.js's drawing of the same page:
// a page with a picture, filled vectors and text is drawn by both at the
// thumbnail's and at a preview's width, and the two are compared in blocks
// of a few pixels (glyph edges and picture decoding differ by a pixel here
// and there between the two renderers; a shifted, scaled, turned or
// discoloured picture differs in whole blocks).
import { execFileSync } from "node:child_process";
import { readFileSync, writeFileSync } from "node:fs";
import { join, resolve } from "node:path";
import type { Page } from "playwright-core";
import { beforeAll, describe, expect, it } from "vitest";
import type { Host } from "./harness";
import { useBrowserSession } from "./session";
// @ts-expect-error: a plain JavaScript module of the benchmark
import { jpegSize, makePdf } from "../../bench/thumbnails/make_pdf.mjs";

const PDFJS = resolve(__dirname, "../node_modules/pdfjs-dist/build/pdf.min.mjs");
const PDFJS_WORKER = resolve(__dirname, "../node_modules/pdfjs-dist/build/pdf.worker.min.mjs");
const BLOCK = 6;

const session = useBrowserSession();
let host: Host;
let page: Page;
let dir: string;
let pdfPath: string;

interface Comparison {
  width: number;
  height: number;
  meanBlockDiff: number; // mean over blocks of the largest channel difference of block averages
  offBlocks: number; // share of blocks whose difference exceeds 40 of 255
  heightDiff: number;
}

beforeAll(async () => {
  dir = session.tempDir("quarvel-fidelity-");
  // A picture with detail in both directions, then the maker's band, bar and number on top.
  const jpeg = join(dir, "art.jpg");
  execFileSync("convert", ["-size", "300x420", "gradient:#f0c080-#3050a0", "-swirl", "120", "-quality", "92", jpeg]);
  const bytes = readFileSync(jpeg);
  pdfPath = join(dir, "artwork.pdf");
  writeFileSync(pdfPath, makePdf({ pages: 2, jpeg: bytes, jpegSize: jpegSize(bytes), rotate: (i: number) => i * 90 }));

  host = await session.fileHost({ dialogs: [[pdfPath]] });
  page = await (await session.fileContext({ viewport: { width: 1400, height: 950 } })).newPage();
  await page.goto(host.url);
  await page.waitForSelector("body:not(.starting)");
  // The backend serves pictures only of files it has read: add the file.
  await page.click("#btnAddFile");
  await page.waitForFunction(() => document.querySelectorAll("#pageList .page-card").length === 2, null, {
    timeout: 20000,
  });
  // PDF.js and its worker as modules of their own, from the test's packages
  // (the program does not carry PDF.js). The script is a string: the test
  // runner would rewrite a dynamic import written as code.
  const source = JSON.stringify(readFileSync(PDFJS, "utf8"));
  const worker = JSON.stringify(readFileSync(PDFJS_WORKER, "utf8"));
  await page.evaluate(`(async () => {
    const module = (text) => URL.createObjectURL(new Blob([text], { type: "text/javascript" }));
    const pdfjs = await import(module(${source}));
    pdfjs.GlobalWorkerOptions.workerSrc = module(${worker});
    window.__pdfjs = pdfjs;
  })()`);
});


/** Draws page `pageNo` with PDF.js and by the backend at `width` pixels and compares them. */
function compare(pageNo: number, width: number): Promise<Comparison> {
  return page.evaluate(
    async ({ data, path, pageNo, width, block }) => {
      const pdfjs = (window as unknown as { __pdfjs: any }).__pdfjs;
      const doc = await pdfjs.getDocument({ data: Uint8Array.from(atob(data), (c) => c.charCodeAt(0)) }).promise;
      const pdfPage = await doc.getPage(pageNo);
      const base = pdfPage.getViewport({ scale: 1 });
      const viewport = pdfPage.getViewport({ scale: width / base.width });
      const ours = document.createElement("canvas");
      ours.width = width;
      ours.height = Math.round(viewport.height);
      await pdfPage.render({ canvasContext: ours.getContext("2d")!, viewport, background: "white" }).promise;
      await doc.destroy();

      const token = new URLSearchParams(location.search).get("token") ?? "";
      const q = new URLSearchParams({ path, page: String(pageNo), w: String(width), rot: "0", fmt: "png" });
      const reply = await fetch(`page-image?${q}`, { headers: { "X-Quarvel-Token": token } });
      if (!reply.ok) throw new Error(`page-image ${reply.status}`);
      const served = await createImageBitmap(await reply.blob());

      const h = Math.min(ours.height, served.height);
      const theirs = document.createElement("canvas");
      theirs.width = width;
      theirs.height = h;
      theirs.getContext("2d")!.drawImage(served, 0, 0);
      const a = ours.getContext("2d")!.getImageData(0, 0, width, h).data;
      const b = theirs.getContext("2d")!.getImageData(0, 0, width, h).data;
      let sum = 0;
      let blocks = 0;
      let off = 0;
      for (let by = 0; by + block <= h; by += block) {
        for (let bx = 0; bx + block <= width; bx += block) {
          let largest = 0;
          for (let ch = 0; ch < 3; ch++) {
            let sa = 0;
            let sb = 0;
            for (let y = by; y < by + block; y++) {
              for (let x = bx; x < bx + block; x++) {
                const i = (y * width + x) * 4 + ch;
                sa += a[i];
                sb += b[i];
              }
            }
            largest = Math.max(largest, Math.abs(sa - sb) / (block * block));
          }
          sum += largest;
          if (largest > 40) off++;
          blocks++;
        }
      }
      return {
        width: served.width,
        height: served.height,
        meanBlockDiff: sum / blocks,
        offBlocks: off / blocks,
        heightDiff: Math.abs(served.height - ours.height),
      };
    },
    { data: readFileSync(pdfPath).toString("base64"), path: pdfPath, pageNo, width, block: BLOCK },
  );
}

describe("page pictures drawn by the backend", () => {
  it.each([
    { pageNo: 1, width: 120, note: "upright thumbnail" },
    { pageNo: 1, width: 480, note: "upright preview" },
    { pageNo: 2, width: 120, note: "page turned by /Rotate 90, thumbnail" },
    { pageNo: 2, width: 480, note: "page turned by /Rotate 90, preview" },
  ])("match PDF.js within a small colour tolerance: $note", async ({ pageNo, width }) => {
    const c = await compare(pageNo, width);
    expect(c.width).toBe(width);
    expect(c.heightDiff).toBeLessThanOrEqual(1);
    // Measured: a mean of 1-1.5 with about 1% of blocks off, all on the
    // edges of the big page number (the two renderers substitute a
    // different font for the page's Helvetica-Bold). The same page drawn
    // upside down gives a mean above 90 with 80% of blocks off.
    expect(c.meanBlockDiff).toBeLessThan(5);
    expect(c.offBlocks).toBeLessThan(0.03);
  });
});
