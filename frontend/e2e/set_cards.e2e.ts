// The set cards in the browser: page counts typed into one card after
// another, with clicks and Tab between them, all reach the cover; and the
// cover holds exactly the sets shown.
import { execFileSync } from "node:child_process";
import { existsSync } from "node:fs";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { makeFrontsPdf, pastFoldNotes, useBrowserSession } from "./session";

const MM = 2.8346456693; // points per millimetre in the cover sheets
const MARKS = 2 * (3 + 3); // crop mark length and gap on both sides, mm

function pageSizes(path: string): { w: number; h: number }[] {
  const info = execFileSync("pdfinfo", ["-f", "1", "-l", "9999", path], { encoding: "utf8" });
  return [...info.matchAll(/Page\s+\d+ size:\s+([\d.]+) x ([\d.]+) pts/g)].map((m) => ({ w: Number(m[1]), h: Number(m[2]) }));
}

function sheetText(path: string, sheet: number): string {
  return execFileSync("pdftotext", ["-f", String(sheet), "-l", String(sheet), path, "-"], { encoding: "utf8" }).replace(/\s+/g, "");
}

async function addFiles(page: Page, pages: number): Promise<void> {
  await page.click("#btnAddFile");
  await page.waitForFunction((n) => document.querySelectorAll("#pageList .page-card").length === n, pages, { timeout: 20000 });
}

/** Presses "표지 만들기" and returns the path in the success toast (past preflight's notes on spine text near a fold). */
async function makeCover(page: Page): Promise<string> {
  await page.click("#btnMakeCover");
  const toast = page.locator(".toast").filter({ hasText: /\.pdf$|표지 생성 실패/ }).last();
  await pastFoldNotes(page, toast);
  const text = (await toast.textContent()) ?? "";
  expect(text).toMatch(/\.pdf$/);
  return text;
}

const focusedId = (page: Page) => page.evaluate(() => document.activeElement?.id ?? "");

const session = useBrowserSession();

describe("set cards", () => {
  it("keeps a page count typed into card 1 and then card 2, with a click and Tab between, up to the cover", async () => {
    const dir = session.tempDir("quarvel-e2e-cards-");
    const source = join(dir, "two.pdf");
    await makeFrontsPdf(session.browser, source, ["첫째 권", "둘째 권"]);
    const host = await session.host({ dialogs: [[source]] });
    const page = await session.openInterface(host);
    await addFiles(page, 2);
    await page.click("#btnAddPreviewSet");
    await expect.poll(() => page.locator(".set-card").count()).toBe(2);

    await page.click("#setPageCount0");
    await page.keyboard.type("200");
    await page.click("#setPageCount1"); // commits card 1 and redraws the cards
    await page.keyboard.type("300");
    await page.keyboard.press("Tab");
    await expect.poll(() => focusedId(page)).toBe("setThickness1");
    await page.keyboard.type("14.5"); // replaces the selected 14.1 that Tab selected
    await page.keyboard.press("Tab");

    const value = (id: string) => page.locator(`#${id}`).inputValue();
    await expect.poll(() => value("setThickness0")).toBe("9.4");
    expect([await value("setPageCount0"), await value("setPageCount1"), await value("setThickness1")]).toEqual(["200", "300", "14.5"]);

    const cover = await makeCover(page);
    expect(existsSync(cover)).toBe(true);
    const sheets = pageSizes(cover);
    expect(sheets).toHaveLength(2);
    const [front] = pageSizes(source);
    [9.4, 14.5].forEach((t, i) => expect(sheets[i].w).toBeCloseTo(front.w + (210 + t + MARKS) * MM, 1));
  }, 180000);

  it("makes one sheet of one placed front and leaves an added empty set out with a notice", async () => {
    const dir = session.tempDir("quarvel-e2e-cards-");
    const source = join(dir, "four.pdf");
    await makeFrontsPdf(session.browser, source, ["책 하나", "책 둘", "책 셋", "책 넷"]);
    const host = await session.host({ dialogs: [[source]] });
    const page = await session.openInterface(host);
    await addFiles(page, 4);
    await page.locator("#pageList .page-card").nth(2).dblclick();
    await page.locator(".set-card .slot-front.filled").waitFor();
    await page.click("#btnAddPreviewSet");
    await expect.poll(() => page.locator(".set-card").count()).toBe(2);

    const cover = await makeCover(page);
    await page.locator(".toast", { hasText: "세트 2에는 페이지가 없어 표지에서 뺐습니다." }).waitFor();
    expect(await page.locator(".set-card").count()).toBe(2); // nothing was added or filled in
    expect(await page.locator(".set-card .slot-front.filled").count()).toBe(1);
    const sheets = pageSizes(cover);
    expect(sheets).toHaveLength(1);
    expect(sheetText(cover, 1)).toContain("책셋");
  }, 180000);
});
