// The preflight before "표지 만들기" in the browser host: a clean job makes its
// cover without a dialog; a spine page as wide as a face gives a finding in
// the dialog, "취소" makes nothing and "계속" makes the cover.
import { existsSync } from "node:fs";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { makeFrontsPdf, useBrowserSession } from "./session";

const session = useBrowserSession();

/** The interface of a new host whose file dialog answers `source`, with `count` pages listed. */
async function openWith(source: string, count: number): Promise<{ page: Page; calls: string[] }> {
  const host = await session.host({ dialogs: [[source]] });
  const page = await session.page({ width: 1400, height: 950 });
  const calls: string[] = [];
  page.on("request", (r) => {
    const m = /\/rpc\/(\w+)/.exec(r.url());
    if (m) calls.push(m[1]);
  });
  await page.goto(host.url);
  await page.waitForSelector("body:not(.starting)");
  await page.click("#btnAddFile");
  await page.waitForFunction((n) => document.querySelectorAll("#pageList .page-card").length === n, count, { timeout: 20000 });
  return { page, calls };
}

const coverToast = (page: Page) => page.locator(".toast").filter({ hasText: /\.pdf$|표지 생성/ }).last();

describe("preflight before 표지 만들기", () => {
  it("makes a clean cover at once, after asking Preflight", async () => {
    const dir = session.tempDir("quarvel-e2e-preflight-");
    const source = join(dir, "clean.pdf");
    await makeFrontsPdf(session.browser, source, ["깨끗한 책"]);
    const { page, calls } = await openWith(source, 1);
    // A spine wide enough that its typeset text keeps 1.5 mm from the folds.
    await page.fill("#setThickness0", "14");
    await page.press("#setThickness0", "Enter");

    await page.click("#btnMakeCover");
    const toast = coverToast(page);
    await toast.waitFor({ timeout: 120000 });
    expect(await toast.textContent()).toBe(join(dir, "clean_(14mm)_표지.pdf"));
    expect(await page.locator("#modalPreflight").isHidden()).toBe(true);
    const asked = calls.indexOf("Preflight");
    expect(asked).toBeGreaterThanOrEqual(0);
    expect(calls.indexOf("MakeCover")).toBeGreaterThan(asked);
  }, 180000);

  it("shows a spine page as wide as a face; 취소 makes nothing, 계속 makes the cover", async () => {
    const dir = session.tempDir("quarvel-e2e-preflight-");
    const source = join(dir, "wide.pdf");
    await makeFrontsPdf(session.browser, source, ["앞표지", "넓은 책등"]);
    const { page, calls } = await openWith(source, 2);
    await page.dragAndDrop('#pageList .page-card[data-index="0"]', '.set-card[data-set="0"] .slot-front');
    await page.waitForSelector('.set-card[data-set="0"] .slot-spine.filled', { timeout: 60000 });
    await page.dragAndDrop('#pageList .page-card[data-index="1"]', '.set-card[data-set="0"] .slot-back');
    await page.dragAndDrop('.set-card[data-set="0"] .slot-back', '.set-card[data-set="0"] .slot-spine');
    expect(await page.getAttribute('.set-card[data-set="0"] .slot-spine', "data-page")).toBe("2");

    const dialog = page.locator("#modalPreflight");
    await page.setViewportSize({ width: 1024, height: 768 });
    await page.click("#btnMakeCover");
    await dialog.waitFor({ state: "visible", timeout: 120000 });
    // The summary and the list keep the dialog's own inner margin, as its header and footer do.
    const box = (await page.locator(".modal-preflight").boundingBox())!;
    for (const part of ["#preflightSummary", "#preflightList"]) {
      const b = (await page.locator(part).boundingBox())!;
      expect(b.x - box.x, part).toBeGreaterThanOrEqual(10);
      expect(box.x + box.width - (b.x + b.width), part).toBeGreaterThanOrEqual(10);
    }
    const summary = (await page.locator("#preflightSummary").boundingBox())!;
    const header = (await page.locator("#modalPreflight .modal-header").boundingBox())!;
    expect(summary.y - (header.y + header.height)).toBeGreaterThanOrEqual(8);
    const item = page.locator('#preflightList li[data-kind="spineWidth"]');
    expect(await item.getAttribute("data-set")).toBe("1");
    expect(await item.getAttribute("data-slot")).toBe("spine");
    // Chromium's A4 page is a little over 210 mm wide.
    // Wider than the spine: cut to it, a notice.
    expect(await item.textContent()).toMatch(/^참고세트 1 책등: 책등 그림의 폭\(21\d\.\dmm\)이 계산된 책등 폭\(10\.0mm\)보다 /);

    await page.click("#btnPreflightCancel");
    await dialog.waitFor({ state: "hidden" });
    expect(calls).not.toContain("MakeCover");
    const cover = join(dir, "wide_(10mm)_표지.pdf");
    expect(existsSync(cover)).toBe(false);

    await page.click("#btnMakeCover");
    await dialog.waitFor({ state: "visible", timeout: 120000 });
    await page.click("#btnPreflightContinue");
    const toast = coverToast(page);
    await toast.waitFor({ timeout: 120000 });
    expect(await toast.textContent()).toBe(cover);
    expect(existsSync(cover)).toBe(true);
    expect(await dialog.isHidden()).toBe(true);
  }, 180000);
});
