// A cover with flaps from the window: the form and the flap widths in the
// output settings, "전체 적용(5p)", the card's flap slots over the flap panels
// of the backend's sheet, and the cover's trim box as the sum of the panels.
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import type { Browser, Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { useBrowserSession } from "./session";

const session = useBrowserSession();

/** A PDF of `count` pages of 216 x 303 mm, each with a coloured ground. */
async function makePdf(browser: Browser, path: string, count: number): Promise<void> {
  const page = await browser.newPage();
  const colours = ["#d04040", "#40a040", "#4040d0", "#d0a040", "#40a0a0"];
  const body = Array.from({ length: count }, (_, i) => `<div class="pg" style="background:${colours[i % 5]}"></div>`).join("");
  await page.setContent(`<style>@page{size:216mm 303mm;margin:0} body{margin:0} .pg{width:216mm;height:303mm;page-break-after:always}</style>${body}`);
  await page.pdf({ path, width: "216mm", height: "303mm", printBackground: true });
  await page.close();
}

/** Page 1's TrimBox width in millimetres, as pdfinfo reads it. */
function trimWidthMM(path: string): number {
  const info = execFileSync("pdfinfo", ["-box", path], { encoding: "utf8" });
  const m = /TrimBox:\s+([\d.]+)\s+([\d.]+)\s+([\d.]+)\s+([\d.]+)/.exec(info);
  if (!m) throw new Error(`no trim box in ${info}`);
  return (Number(m[3]) - Number(m[1])) / (72 / 25.4);
}

/** The boxes of the drawn card's picture and of each slot (CSS pixels); null for a hidden slot. */
async function drawnCard(page: Page, set: number, before = "") {
  await page.waitForFunction(
    ([s, b]) => {
      const c = document.querySelector<HTMLCanvasElement>(`.set-card[data-set="${s}"] .sheet-canvas[data-paint="drawn"]`);
      return !!c && c.dataset.sheet !== b && (c.parentElement?.getBoundingClientRect().width ?? 0) > 0;
    },
    [set, before] as const,
    { timeout: 30000 },
  );
  return page.$eval(`.set-card[data-set="${set}"]`, (card) => {
    const box = (el: Element | null) => {
      if (!el || (el as HTMLElement).hidden) return null;
      const r = el.getBoundingClientRect();
      return { x: r.left, w: r.width };
    };
    const slot = (k: string) => box(card.querySelector(`.slot-${k}`));
    return {
      sheet: card.querySelector<HTMLCanvasElement>(".sheet-canvas")!.dataset.sheet ?? "",
      picture: box(card.querySelector(".slot-row"))!,
      backFlap: slot("backFlap"),
      back: slot("back"),
      front: slot("front"),
      frontFlap: slot("frontFlap"),
      flapsFilled: card.querySelectorAll(".slot-frontFlap.filled, .slot-backFlap.filled").length,
    };
  });
}

describe("covers with flaps in the window", () => {
  it("5p fills the flaps, the card shows them over the sheet's flap panels, and the cover's trim sums the panels", async () => {
    const dir = session.tempDir("quarvel-e2e-flaps-");
    const source = join(dir, "날개.pdf");
    await makePdf(session.browser, source, 5);
    const host = await session.host({ dialogs: [[source]] });
    const page = await session.openInterface(host);
    await page.click("#btnAddFile");
    await page.waitForFunction(() => document.querySelectorAll("#pageList .page-card").length === 5);
    await page.fill("#txtBleed", "3");
    await page.click("#btnMoveAll");
    await page.fill("#setThickness0", "10");
    await page.press("#setThickness0", "Enter");
    const plain = await drawnCard(page, 0);
    expect(plain.backFlap).toBeNull();
    expect(plain.frontFlap).toBeNull();
    expect(await page.isVisible("#txtFlapFront")).toBe(false);

    await page.selectOption("#selCoverForm", "flaps");
    expect(await page.isVisible("#txtFlapFront")).toBe(true);
    await page.fill("#txtFlapFront", "90");
    await page.fill("#txtFlapBack", "70");
    await page.press("#txtFlapBack", "Tab");
    await page.click("#btnMoveFives");
    await page.fill("#setThickness0", "10");
    await page.press("#setThickness0", "Enter");
    const card = await drawnCard(page, 0, plain.sheet);
    expect(card.flapsFilled).toBe(2);
    // Marks on: back flap 3..76, back 76..286, spine 286..296, front 296..506, front flap 506..599 of 602 mm.
    const sheetW = 3 + 73 + 210 + 10 + 210 + 93 + 3;
    const at = (x: number) => card.picture.x + (x / sheetW) * card.picture.w;
    const tolerance = card.picture.w * 0.01;
    expect(card.backFlap && Math.abs(card.backFlap.x - at(3))).toBeLessThan(tolerance);
    expect(card.back && Math.abs(card.back.x - at(76))).toBeLessThan(tolerance);
    expect(card.front && Math.abs(card.front.x + card.front.w - at(506))).toBeLessThan(tolerance);
    expect(card.frontFlap && Math.abs(card.frontFlap.x + card.frontFlap.w - at(599))).toBeLessThan(tolerance);

    // The pages are 216 mm wide: far wider than a flap and its bleeds, an
    // error that leaves nothing to continue to.
    await page.click("#btnMakeCover");
    await page.locator("#modalPreflight").waitFor({ state: "visible", timeout: 120000 });
    expect(await page.locator("#modalPreflight").textContent()).toContain("세트 1 앞날개");
    expect(await page.isVisible("#btnPreflightContinue")).toBe(false);
    await page.click("#btnPreflightCancel");
    await page.locator("#modalPreflight").waitFor({ state: "hidden" });

    // Flaps of 210 mm take the pages with their bleeds exactly.
    await page.fill("#txtFlapFront", "210");
    await page.fill("#txtFlapBack", "210");
    await page.press("#txtFlapBack", "Tab");
    await page.click("#btnMakeCover");
    const toast = page.locator(".toast").filter({ hasText: /\.pdf$/ }).last();
    const dialog = page.locator("#modalPreflight");
    await Promise.race([toast.waitFor({ timeout: 120000 }), dialog.waitFor({ state: "visible", timeout: 120000 })]);
    if (await dialog.isVisible()) {
      // Nothing is said of the flap pages' sizes (colour notices may name them).
      const kinds = await page.locator("#preflightList li").evaluateAll((els) => els.map((e) => (e as HTMLElement).dataset.kind));
      expect(kinds).not.toContain("flapSize");
      await page.click("#btnPreflightContinue");
    }
    await toast.waitFor({ timeout: 120000 });
    const cover = join(dir, "날개_(10mm)_날개_표지.pdf");
    expect(await toast.textContent()).toBe(cover);
    // The faces are their pages less the bleed on both sides (Chromium's pages are near 216 mm).
    const info = execFileSync("pdfinfo", [source], { encoding: "utf8" });
    const pageW = Number(/Page size:\s+([\d.]+)/.exec(info)![1]) / (72 / 25.4);
    expect(trimWidthMM(cover)).toBeCloseTo(210 + 2 * (pageW - 6) + 10 + 210, 1);
  });

  it("a settings document with flaps saved, cleared and loaded makes the same request again", async () => {
    const dir = session.tempDir("quarvel-e2e-flaps-doc-");
    const source = join(dir, "원고.pdf");
    await makePdf(session.browser, source, 5);
    const saved = join(dir, "날개 작업");
    const host = await session.host({ dialogs: [[source], saved, [`${saved}.qrvx`]] });
    const page = await session.openInterface(host);
    await page.click("#btnAddFile");
    await page.waitForFunction(() => document.querySelectorAll("#pageList .page-card").length === 5);
    await page.selectOption("#selCoverForm", "flaps");
    await page.fill("#txtFlapFront", "210");
    await page.fill("#txtFlapBack", "208.5");
    await page.fill("#txtBleed", "3");
    await page.click("#btnMoveFives");
    // The flap's cell shows once the card has its sheet with flap panels.
    await page.waitForSelector('.set-card[data-set="0"] .rotate-backFlap:not([hidden]) .rotate-btn', { timeout: 30000 });
    // Turned upside down: a quarter turn would stand the page wider than its flap.
    await page.click('.set-card[data-set="0"] .rotate-backFlap .rotate-btn');
    await page.waitForSelector('.set-card[data-set="0"] .rotate-backFlap:not([hidden]) .rotate-btn:has-text("90°")');
    await page.click('.set-card[data-set="0"] .rotate-backFlap .rotate-btn');
    await page.waitForSelector('.set-card[data-set="0"] .rotate-backFlap .rotate-btn:has-text("180°")');

    /** The request "표지 만들기" sends, once the cover is made. */
    const coverRequest = async () => {
      const sent = page.waitForRequest((r) => r.url().includes("/rpc/MakeCover"), { timeout: 120000 });
      const answered = page.waitForResponse((r) => r.url().includes("/rpc/MakeCover"), { timeout: 120000 });
      await page.click("#btnMakeCover");
      const dialog = page.locator("#modalPreflight");
      await Promise.race([answered, dialog.waitFor({ state: "visible", timeout: 120000 })]);
      if (await dialog.isVisible()) {
        expect(await page.isVisible("#btnPreflightContinue"), (await dialog.textContent()) ?? "").toBe(true);
        await page.click("#btnPreflightContinue");
      }
      expect(((await (await answered).json()) as { error?: string }).error).toBeUndefined();
      return JSON.parse((await sent).postData() ?? "null");
    };
    const first = await coverRequest();
    expect(first[0]).toMatchObject({ coverForm: "flaps", flapFrontMM: 210, flapBackMM: 208.5 });
    expect(first[0].flapPages.map((i: { pageNo: number; rotate: number }) => [i.pageNo, i.rotate])).toEqual([
      [4, 0],
      [5, 180],
    ]);

    await page.keyboard.press("Control+Shift+E");
    await page.locator(".toast").filter({ hasText: "설정을 저장했습니다" }).last().waitFor({ timeout: 60000 });
    await page.click("#btnClearAll");
    await expect.poll(() => page.locator("#pageList .page-card").count()).toBe(0);
    await page.fill("#txtFlapFront", "90");
    await page.selectOption("#selCoverForm", "plain");
    await page.click("#btnLoadUISettings");
    await page.waitForFunction(() => document.querySelectorAll("#pageList .page-card").length === 5);
    expect(await page.inputValue("#selCoverForm")).toBe("flaps");
    expect(await page.inputValue("#txtFlapFront")).toBe("210");
    expect(await coverRequest()).toEqual(first);
  }, 180000);
});
