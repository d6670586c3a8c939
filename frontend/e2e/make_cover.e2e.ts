// The main road in the browser host: PDFs are added through the (scripted)
// file dialog, sets are made, "표지 만들기" is pressed, and the cover PDF that
// the backend wrote is checked as a printer would see it (poppler's pdfinfo
// and pdftotext).
import { execFileSync } from "node:child_process";
import { existsSync, rmSync } from "node:fs";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { makeFrontsPdf, pastFoldNotes, useBrowserSession } from "./session";

const MM = 2.8346456693; // points per millimetre in the cover sheets
const MARKS = 2 * (3 + 3); // crop mark length and gap on both sides, mm

/** Page sizes in points, in page order. */
function pageSizes(path: string): { w: number; h: number }[] {
  const info = execFileSync("pdfinfo", ["-f", "1", "-l", "9999", path], { encoding: "utf8" });
  return [...info.matchAll(/Page\s+\d+ size:\s+([\d.]+) x ([\d.]+) pts/g)].map((m) => ({ w: Number(m[1]), h: Number(m[2]) }));
}

/** The text inside a vertical strip of one sheet (points from the left edge). */
function stripText(path: string, sheet: number, x: number, w: number, h: number): string {
  return execFileSync(
    "pdftotext",
    ["-f", String(sheet), "-l", String(sheet), "-r", "72", "-x", String(Math.floor(x)), "-y", "0", "-W", String(Math.ceil(w)), "-H", String(Math.ceil(h)), path, "-"],
    { encoding: "utf8" },
  ).replace(/\s+/g, "");
}

/** Adds the files of the next dialog answer and waits for `pages` page cards. */
async function addFiles(page: Page, pages: number): Promise<void> {
  await page.click("#btnAddFile");
  await page.waitForFunction((n) => document.querySelectorAll("#pageList .page-card").length === n, pages, { timeout: 20000 });
}

/** Presses "표지 만들기" (and "계속" in the preflight dialog when told) and returns the text of the toast that answers it. */
async function makeCover(page: Page, opts: { pastPreflight?: boolean } = {}): Promise<{ kind: string; text: string }> {
  await page.click("#btnMakeCover");
  if (opts.pastPreflight) {
    await page.locator("#modalPreflight").waitFor({ state: "visible", timeout: 120000 });
    await page.click("#btnPreflightContinue");
  }
  const toast = page.locator(".toast").filter({ hasText: /\.pdf$|표지 생성/ }).last();
  await pastFoldNotes(page, toast);
  const cls = (await toast.getAttribute("class")) ?? "";
  return { kind: cls.replace("toast", "").trim(), text: (await toast.textContent()) ?? "" };
}

const session = useBrowserSession();

describe("making covers from the window", () => {
  it("turns twelve front pages into twelve sets with spines typeset from their front text", async () => {
    const dir = session.tempDir("quarvel-e2e-cover-");
    const source = join(dir, "fronts.pdf");
    const titles = Array.from({ length: 12 }, (_, i) => `책 제목 ${i + 1}`);
    await makeFrontsPdf(session.browser, source, titles, "한국출판연구소");
    const host = await session.host({ dialogs: [[source]] });
    const page = await session.openInterface(host);
    await addFiles(page, 12);

    const toast = await makeCover(page);
    const cover = join(dir, "fronts_표지(12세트).pdf");
    expect(toast).toEqual({ kind: "success", text: cover });

    // The preview now shows twelve sets, each with its front and a typeset spine page.
    await expect.poll(() => page.locator(".set-card").count()).toBe(12);
    expect(await page.locator('.set-card .slot-spine.filled').count()).toBe(12);
    expect(await page.locator('.set-card .slot-front.filled').count()).toBe(12);

    const [front] = pageSizes(source);
    const sheets = pageSizes(cover);
    expect(sheets).toHaveLength(12);
    for (const s of sheets) {
      expect(s.w).toBeCloseTo(front.w + (210 + 10 + MARKS) * MM, 1);
      expect(s.h).toBeCloseTo(front.h + MARKS * MM, 1);
    }
    // The spine strip (10 mm right of the 210 mm blank back) carries the set's own title, vertically.
    for (const n of [1, 7, 12]) {
      const spine = stripText(cover, n, (6 + 210) * MM, 10 * MM, sheets[n - 1].h);
      expect(spine).toContain(`책제목${n}`);
      expect(spine).toContain("한국출판연구소");
    }
  }, 180000);

  it("makes a three-set job from the bulk dialog with 4.7, 9.4 and 11.8 mm spines", async () => {
    const dir = session.tempDir("quarvel-e2e-cover-");
    const source = join(dir, "three.pdf");
    await makeFrontsPdf(session.browser, source, ["첫째 권", "둘째 권", "셋째 권"], "한국출판연구소");
    const host = await session.host({ dialogs: [[source]] });
    const page = await session.openInterface(host);
    await addFiles(page, 3);

    await page.click("#btnOpenSettings");
    await page.fill("#txtSettingsSetAddCount", "2");
    await page.click("#btnAddSettingsSet");
    await expect.poll(() => page.locator("#setPaperRows .bulk-row").count()).toBe(3);
    await page.locator('[aria-label="세트 1 페이지 수"]').evaluate((input) => {
      const data = new DataTransfer();
      data.setData("text/plain", "100, 200, 250");
      input.dispatchEvent(new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }));
    });
    const thick = (n: number) => page.locator(`[aria-label="세트 ${n} 책두께 mm"]`).inputValue();
    expect([await thick(1), await thick(2), await thick(3)]).toEqual(["4.7", "9.4", "11.8"]);
    await page.click("#btnConfirmSettings");
    await page
      .locator(".toast", { hasText: "3개 세트 설정을 적용하고 앞면 글자로 책등 3개를 세로쓰기했습니다" })
      .waitFor({ timeout: 60000 });
    expect(await page.locator(".set-card").count()).toBe(3);
    expect(await page.locator("#setThickness2").inputValue()).toBe("11.8");

    const toast = await makeCover(page);
    const cover = join(dir, "three_표지(3세트).pdf");
    expect(toast).toEqual({ kind: "success", text: cover });
    const [front] = pageSizes(source);
    const sheets = pageSizes(cover);
    expect(sheets).toHaveLength(3);
    [4.7, 9.4, 11.8].forEach((t, i) => {
      expect(sheets[i].w).toBeCloseTo(front.w + (210 + t + MARKS) * MM, 1);
    });
    expect(stripText(cover, 3, (6 + 210) * MM, 11.8 * MM, sheets[2].h)).toContain("셋째권");
  }, 180000);

  it("turns only the set whose front was turned: a second set's upright front stays upright", async () => {
    const dir = session.tempDir("quarvel-e2e-cover-");
    const source = join(dir, "six.pdf");
    await makeFrontsPdf(session.browser, source, ["가", "나", "다", "라", "마", "바"], "한국출판연구소");
    const host = await session.host({ dialogs: [[source]] });
    const page = await session.openInterface(host);
    await addFiles(page, 6);
    await page.click("#btnMoveAll");
    await expect.poll(() => page.locator(".set-card").count()).toBe(2);
    await page.click('.set-card[data-set="0"] .rotate-front .rotate-btn');
    expect(await page.locator('.set-card[data-set="0"] .rotate-front .rotate-btn').textContent()).toBe("↻ 270°");

    // Whole pages in the spines and a turned front beside an upright back are
    // preflight findings: go on past them.
    const toast = await makeCover(page, { pastPreflight: true });
    expect(toast.kind).toBe("success");
    const [a4] = pageSizes(source);
    const sheets = pageSizes(toast.text);
    expect(sheets).toHaveLength(2);
    // Back, spine and front side by side: turned, the A4 front lies as wide as it is tall.
    expect(sheets[0].w).toBeCloseTo(a4.w + a4.h + (10 + MARKS) * MM, 1);
    expect(sheets[1].w).toBeCloseTo(2 * a4.w + (10 + MARKS) * MM, 1);
  }, 180000);

  it("keeps a page the user moved into a typeset spine's slot when the cover is made", async () => {
    const dir = session.tempDir("quarvel-e2e-cover-");
    const source = join(dir, "moved.pdf");
    await makeFrontsPdf(session.browser, source, ["첫째 책", "둘째 책"], "한국출판연구소");
    const host = await session.host({ dialogs: [[source]] });
    const page = await session.openInterface(host);
    await addFiles(page, 2);
    // The first page onto the front: its spine is typeset from the front's text.
    await page.dragAndDrop('#pageList .page-card[data-index="0"]', '.set-card[data-set="0"] .slot-front');
    await page.waitForSelector('.set-card[data-set="0"] .slot-spine.filled', { timeout: 60000 });
    // The second page onto the back, then the back moved into the spine slot.
    await page.dragAndDrop('#pageList .page-card[data-index="1"]', '.set-card[data-set="0"] .slot-back');
    await page.dragAndDrop('.set-card[data-set="0"] .slot-back', '.set-card[data-set="0"] .slot-spine');
    const spinePage = () => page.getAttribute('.set-card[data-set="0"] .slot-spine', "data-page");
    expect(await spinePage()).toBe("2");

    const sent = page.waitForRequest((r) => r.url().includes("/rpc/MakeCover"));
    // A whole page in a 10 mm spine is a preflight finding: go on past it.
    const toast = await makeCover(page, { pastPreflight: true });
    expect(toast.kind).toBe("success");
    expect(await spinePage()).toBe("2");
    // The request's spine item is the moved page of the source, not a spine typeset over it.
    const [request] = (await sent).postDataJSON() as [{ coverPages: { filePath: string; pageNo: number }[] }];
    expect(request.coverPages[1]).toMatchObject({ filePath: source, pageNo: 2 });
  }, 180000);

  it("makes a PDF/X-4 cover when its box is checked, and keeps the box for the next start", async () => {
    const dir = session.tempDir("quarvel-e2e-pdfx-");
    const source = join(dir, "press.pdf");
    await makeFrontsPdf(session.browser, source, ["인쇄소 책"], "한국출판연구소");
    const host = await session.host({ dialogs: [[source]] });
    const page = await session.openInterface(host);
    await addFiles(page, 1);
    await page.dragAndDrop('#pageList .page-card[data-index="0"]', '.set-card[data-set="0"] .slot-front');
    await page.check("#chkPdfx");
    const sent = page.waitForRequest((r) => r.url().includes("/rpc/MakeCover"));
    const toast = await makeCover(page);
    expect(toast.kind).toBe("success");
    const [request] = (await sent).postDataJSON() as [{ pdfx: string; pdfxProfile: string }];
    expect([request.pdfx, request.pdfxProfile]).toEqual(["x4", ""]);
    const info = execFileSync("pdfinfo", [toast.text], { encoding: "utf8" });
    expect(info).toMatch(/PDF subtype:\s+PDF\/X-4/);
    expect(info).toMatch(/PDF version:\s+1\.[6-9]/);

    const again = await session.openInterface(host);
    await expect.poll(() => again.isChecked("#chkPdfx")).toBe(true);
  }, 180000);

  it("prints the ISBN and 부가기호 typed on the set card as a barcode that a scanner reads off the back", async () => {
    const dir = session.tempDir("quarvel-e2e-cover-");
    const source = join(dir, "isbn.pdf");
    await makeFrontsPdf(session.browser, source, ["바코드 책"], "한국출판연구소");
    const host = await session.host({ dialogs: [[source]] });
    const page = await session.openInterface(host);
    await addFiles(page, 1);
    await page.dragAndDrop('#pageList .page-card[data-index="0"]', '.set-card[data-set="0"] .slot-front');
    await page.fill("#setIsbn0", "979-11-6224-027-4");
    await page.press("#setIsbn0", "Enter");
    await page.fill("#setIsbnAddon0", "3810");
    await page.press("#setIsbnAddon0", "Enter");
    // The add-on a spreadsheet would have shortened gets its leading zero back.
    await expect.poll(() => page.inputValue("#setIsbnAddon0")).toBe("03810");

    const sent = page.waitForRequest((r) => r.url().includes("/rpc/MakeCover"));
    const toast = await makeCover(page);
    expect(toast.kind).toBe("success");
    const [request] = (await sent).postDataJSON() as [{ barcodes: { isbn: string; addon: string }[] }];
    expect(request.barcodes).toEqual([{ isbn: "979-11-6224-027-4", addon: "03810" }]);

    const png = join(dir, "sheet");
    execFileSync("pdftoppm", ["-r", "300", "-f", "1", "-l", "1", "-png", "-singlefile", toast.text, png]);
    const read = execFileSync("zbarimg", ["-q", "--nodbus", "-Sean5.enable", `${png}.png`], { encoding: "utf8" });
    expect(read).toContain("EAN-13:9791162240274");
    expect(read).toContain("EAN-5:03810");
  }, 180000);

  it("shows it is busy while its cover is made, and closing meanwhile asks first", async () => {
    const dir = session.tempDir("quarvel-e2e-cover-");
    const source = join(dir, "busy.pdf");
    await makeFrontsPdf(session.browser, source, ["가", "나", "다", "라"], "한국출판연구소");
    const host = await session.host({ dialogs: [[source]] });
    const page = await session.openInterface(host);
    await addFiles(page, 4);
    await page.click("#btnMoveAll");
    await expect.poll(() => page.locator(".set-card").count()).toBe(2);
    const button = page.locator("#btnMakeCover");
    // What leaving the tab would do, and what the window's close button asks.
    const leavingIsHeld = () =>
      page.evaluate(() => {
        const e = new Event("beforeunload", { cancelable: true });
        window.dispatchEvent(e);
        return e.defaultPrevented;
      });
    const askClose = () => page.evaluate(() => window.__quarvelAskClose!());
    expect(await leavingIsHeld()).toBe(false);
    expect(await askClose()).toBe(true);

    // The cover waits in the preflight dialog (whole pages in the spines); the
    // question comes above it.
    await button.click();
    await page.locator("#modalPreflight").waitFor({ state: "visible", timeout: 120000 });
    expect(await button.textContent()).toBe("표지 만드는 중…");
    expect(await button.isDisabled()).toBe(true);
    expect(await leavingIsHeld()).toBe(true);
    const answer = askClose();
    await page.locator("#modalQuestion").waitFor({ state: "visible" });
    expect(await page.textContent("#questionText")).toContain("표지를 만드는 중입니다.");
    await page.click("#btnQuestionNo");
    expect(await answer).toBe(false);
    await page.locator("#modalQuestion").waitFor({ state: "hidden" });

    await page.click("#btnPreflightContinue");
    const done = page.locator(".toast").filter({ hasText: /\.pdf$/ }).last();
    await done.waitFor({ timeout: 120000 });
    await expect.poll(() => button.textContent()).toBe("표지 만들기");
    expect(await button.isDisabled()).toBe(false);
    expect(await leavingIsHeld()).toBe(false);
    expect(await askClose()).toBe(true);
  }, 180000);

  it("reports a cover that cannot be made and keeps the sets", async () => {
    const dir = session.tempDir("quarvel-e2e-cover-");
    const source = join(dir, "gone.pdf");
    await makeFrontsPdf(session.browser, source, ["사라질 책"], "한국출판연구소");
    const host = await session.host({ dialogs: [[source]] });
    const page = await session.openInterface(host);
    await addFiles(page, 1);
    await page.fill("#txtBleed", "abc");
    rmSync(source);
    const toast = await makeCover(page);
    expect(toast.kind).toBe("error");
    expect(toast.text.startsWith("표지 생성 실패: ")).toBe(true);
    expect(toast.text).toContain(source);
    expect(await page.locator(".set-card").count()).toBe(1);
    expect(existsSync(join(dir, "gone_(10mm)_표지.pdf"))).toBe(false);
  }, 120000);
});
