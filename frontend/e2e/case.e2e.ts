// Hardcover covers from the window: "표지 형태" 양장 and 자켓 show their own
// fields, the card's slots lie over the boards of the backend's sheet, and
// the made cover's trim is the case (or the jacket round it) as typed.
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import type { Browser, Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { useBrowserSession } from "./session";

const session = useBrowserSession();

/** A PDF of three pages of 154 x 216 mm (A5 with 3 mm bleed), each with a coloured ground. */
async function makePdf(browser: Browser, path: string): Promise<void> {
  const page = await browser.newPage();
  const body = ["#d04040", "#40a040", "#4040d0"].map((c) => `<div class="pg" style="background:${c}"></div>`).join("");
  await page.setContent(`<style>@page{size:154mm 216mm;margin:0} body{margin:0} .pg{width:154mm;height:216mm;page-break-after:always}</style>${body}`);
  await page.pdf({ path, width: "154mm", height: "216mm", printBackground: true });
  await page.close();
}

/** Page 1's TrimBox (width, height) in millimetres, as pdfinfo reads it. */
function trimMM(path: string): [number, number] {
  const info = execFileSync("pdfinfo", ["-box", path], { encoding: "utf8" });
  const m = /TrimBox:\s+([\d.]+)\s+([\d.]+)\s+([\d.]+)\s+([\d.]+)/.exec(info);
  if (!m) throw new Error(`no trim box in ${info}`);
  const k = 72 / 25.4;
  return [(Number(m[3]) - Number(m[1])) / k, (Number(m[4]) - Number(m[2])) / k];
}

/** The source's page width in mm (Chromium's pages are near 154 mm). */
function pageWidthMM(path: string): number {
  const info = execFileSync("pdfinfo", [path], { encoding: "utf8" });
  return Number(/Page size:\s+([\d.]+)/.exec(info)![1]) / (72 / 25.4);
}

/** Makes the cover; preflight, when it speaks, names `panel` (its face short of its place). */
async function makeCover(page: Page, panel: string): Promise<string> {
  // The toast of an earlier cover is gone first: it would be taken for this one's.
  const earlier = page.locator(".toast").filter({ hasText: /\.pdf$/ });
  await expect.poll(() => earlier.count(), { timeout: 15000 }).toBe(0);
  await page.click("#btnMakeCover");
  const toast = page.locator(".toast").filter({ hasText: /\.pdf$/ }).last();
  const dialog = page.locator("#modalPreflight");
  await Promise.race([toast.waitFor({ timeout: 120000 }), dialog.waitFor({ state: "visible", timeout: 120000 })]);
  if (await dialog.isVisible()) {
    expect(await dialog.textContent()).toContain(panel);
    await page.click("#btnPreflightContinue");
  }
  await toast.waitFor({ timeout: 120000 });
  return (await toast.textContent()) ?? "";
}

describe("hardcover covers in the window", () => {
  it("양장 and 자켓 show their fields and make the case and the jacket round it", async () => {
    const dir = session.tempDir("quarvel-e2e-case-");
    const source = join(dir, "양장.pdf");
    await makePdf(session.browser, source);
    const host = await session.host({ dialogs: [[source]] });
    const page = await session.openInterface(host);
    await page.click("#btnAddFile");
    await page.waitForFunction(() => document.querySelectorAll("#pageList .page-card").length === 3);
    await page.fill("#txtBleed", "3");
    await page.click("#btnMoveAll");
    await page.fill("#setThickness0", "15");
    await page.press("#setThickness0", "Enter");
    expect(await page.isVisible("#txtBoardMM")).toBe(false);

    await page.selectOption("#selCoverForm", "case");
    expect(await page.isVisible("#txtBoardMM")).toBe(true);
    expect(await page.isVisible("#txtEaseMM")).toBe(false);
    expect(await page.isVisible("#txtFlapFront")).toBe(false);
    await page.fill("#txtTurnInMM", "18");
    await page.press("#txtTurnInMM", "Tab");
    const w = pageWidthMM(source) - 6;
    // The faces do not reach the turn-ins: a warning naming the boards.
    const caseCover = await makeCover(page, "세트 1 뒤판");
    expect(caseCover).toBe(join(dir, "양장_(15mm)_양장_표지.pdf"));
    // 2 x 18 turn-in + 2 x (W + 3 - 5.5) boards + 2 x 8 joints + 20 spine board.
    const [cw, ch] = trimMM(caseCover);
    expect(cw).toBeCloseTo(36 + 2 * (w - 2.5) + 16 + 20, 1);
    expect(ch).toBeGreaterThan(216 + 36 - 1);

    await page.selectOption("#selCoverForm", "jacket");
    expect(await page.isVisible("#txtEaseMM")).toBe(true);
    await page.fill("#txtFlapFront", "90");
    await page.fill("#txtFlapBack", "90");
    await page.press("#txtFlapBack", "Tab");
    const jacket = await makeCover(page, "세트 1 뒤표지");
    expect(jacket).toBe(join(dir, "양장_(15mm)_자켓_표지.pdf"));
    // 90 + (W - 2.5 + 8) + 22 + (W - 2.5 + 8) + 90 by the board height.
    expect(trimMM(jacket)[0]).toBeCloseTo(180 + 2 * (w + 5.5) + 22, 1);
  });
});
