// The set preview is the set's own cover sheet drawn by the backend: the
// card's picture has the sheet's proportions, the slots lie over its panels,
// and a settings document loaded in a fresh run shows its pages at once.
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import type { Browser, Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { useBrowserSession } from "./session";

const session = useBrowserSession();

/** A PDF of `count` pages of 216 x 303 mm (A4 with 3 mm bleed), each with a coloured ground. */
async function makeBleedPdf(browser: Browser, path: string, count: number): Promise<void> {
  const page = await browser.newPage();
  const colours = ["#d04040", "#40a040", "#4040d0", "#d0a040", "#40a0a0", "#a040a0"];
  const body = Array.from({ length: count }, (_, i) => `<div class="pg" style="background:${colours[i % 6]}"></div>`).join("");
  await page.setContent(
    `<style>@page{size:216mm 303mm;margin:0} body{margin:0}
     .pg{width:216mm;height:303mm;page-break-after:always}</style>${body}`,
  );
  await page.pdf({ path, width: "216mm", height: "303mm", printBackground: true });
  await page.close();
}

/** The page size of a PDF in points, as pdfinfo reads it. */
function pdfPageSize(path: string): { w: number; h: number } {
  const info = execFileSync("pdfinfo", [path], { encoding: "utf8" });
  const m = /Page size:\s+([\d.]+) x ([\d.]+) pts/.exec(info);
  if (!m) throw new Error(`no page size in ${info}`);
  return { w: Number(m[1]), h: Number(m[2]) };
}

/** The drawn sheet of a card: its file and the boxes of its picture and slots, in CSS pixels. */
async function drawnCard(page: Page, set: number) {
  const canvas = `.set-card[data-set="${set}"] .sheet-canvas[data-paint="drawn"]`;
  await page.waitForSelector(canvas, { timeout: 30000 });
  return page.$eval(`.set-card[data-set="${set}"]`, (card) => {
    const box = (sel: string) => {
      const r = card.querySelector(sel)!.getBoundingClientRect();
      return { x: r.left, y: r.top, w: r.width, h: r.height };
    };
    return {
      sheet: card.querySelector<HTMLCanvasElement>(".sheet-canvas")!.dataset.sheet ?? "",
      picture: box(".slot-row"),
      back: box(".slot-back"),
      spine: box(".slot-spine"),
      front: box(".slot-front"),
    };
  });
}

describe("the set preview is the cover sheet", () => {
  it("the picture has the sheet's proportions and the slots lie over its panels", async () => {
    const dir = session.tempDir("quarvel-e2e-sheet-");
    const source = join(dir, "표지.pdf");
    await makeBleedPdf(session.browser, source, 3);
    const host = await session.host({ dialogs: [[source]] });
    const page = await session.openInterface(host);
    await page.click("#btnAddFile");
    await page.waitForFunction(() => document.querySelectorAll("#pageList .page-card").length === 3);
    await page.click("#btnMoveAll");
    // The worked example: bleed 3, thickness 10, crop marks on, no paper size.
    await page.fill("#txtBleed", "3");
    await page.fill("#setThickness0", "10");
    await page.press("#setThickness0", "Enter");
    expect(await page.isChecked("#chkCropMark")).toBe(true);

    const card = await drawnCard(page, 0);
    const size = pdfPageSize(card.sheet);
    const mm = 72 / 25.4;
    expect(size.w / mm).toBeCloseTo(442, 0);
    expect(size.h / mm).toBeCloseTo(309, 0);
    const ratio = card.picture.w / card.picture.h;
    expect(Math.abs(ratio / (size.w / size.h) - 1)).toBeLessThan(0.01);
    // Back 3..216, spine 216..226, front 226..439 of 442 mm; all from 3 to 306 of 309.
    const at = (x: number) => card.picture.x + (x / 442) * card.picture.w;
    const tolerance = card.picture.w * 0.01;
    expect(Math.abs(card.back.x - at(3))).toBeLessThan(tolerance);
    expect(Math.abs(card.spine.x - at(216))).toBeLessThan(tolerance);
    expect(Math.abs(card.spine.x + card.spine.w - at(226))).toBeLessThan(tolerance);
    expect(Math.abs(card.front.x + card.front.w - at(439))).toBeLessThan(tolerance);
    expect(Math.abs(card.front.h / card.picture.h - 303 / 309)).toBeLessThan(0.01);

    // A thicker spine is another sheet, wider by the difference.
    await page.fill("#setThickness0", "30");
    await page.waitForFunction(
      (before) => document.querySelector<HTMLCanvasElement>('.set-card[data-set="0"] .sheet-canvas')?.dataset.sheet !== before,
      card.sheet,
      { timeout: 30000 },
    );
    const thicker = await drawnCard(page, 0);
    expect(pdfPageSize(thicker.sheet).w / mm).toBeCloseTo(462, 0);
    expect(Math.abs(thicker.picture.w / thicker.picture.h / (462 / 309) - 1)).toBeLessThan(0.01);
  });

  it("a settings document loaded in a fresh run shows its pages, none refused", async () => {
    const dir = session.tempDir("quarvel-e2e-sheet-doc-");
    const source = join(dir, "원고.pdf");
    await makeBleedPdf(session.browser, source, 6);
    const saved = join(dir, "작업");
    const first = await session.host({ dialogs: [[source], saved] });
    const page = await session.openInterface(first);
    await page.click("#btnAddFile");
    await page.waitForFunction(() => document.querySelectorAll("#pageList .page-card").length === 6);
    await page.click("#btnMoveAll");
    await expect.poll(() => page.locator(".set-card").count()).toBe(2);
    await page.keyboard.press("Control+Shift+E");
    await page.waitForSelector(".toast:has-text('설정을 저장했습니다')");
    await page.close();
    await first.stop();

    // A new run that has read nothing yet.
    const second = await session.host({ dialogs: [[`${saved}.qrvx`]] });
    const fresh = await session.page({ width: 1400, height: 950 });
    const refused: string[] = [];
    fresh.on("response", (r) => {
      if (r.status() === 403) refused.push(r.url());
    });
    await fresh.goto(second.url);
    await fresh.waitForSelector("body:not(.starting)");
    await fresh.click("#btnLoadUISettings");
    await fresh.waitForFunction(() => document.querySelectorAll("#pageList .page-card").length === 6);
    const one = await drawnCard(fresh, 0);
    const two = await drawnCard(fresh, 1);
    expect(one.sheet).not.toBe(two.sheet);
    // The page list's pictures came too.
    await fresh.waitForFunction(() => document.querySelectorAll('#pageList [data-thumb="drawn"]').length === 6, null, {
      timeout: 30000,
    });
    expect(await fresh.locator('#pageList [data-thumb="failed"]').count()).toBe(0);
    expect(refused).toEqual([]);
  });
});
