// "표지 인쇄" in the browser host against a private CUPS service with cups-pdf
// queues (tests/print/private-cupsd.sh): the same check as "표지 만들기" runs
// first, the preview shows the cover's sheets, "인쇄" produces a printed PDF
// of the same sheets, and a job held on a stopped queue is cancelled from the
// progress dialog, leaving the queue empty.
import { execFileSync } from "node:child_process";
import { chmodSync, mkdtempSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { makeFrontsPdf, pastFoldNotes, useBrowserSession } from "./session";

const SCRIPT = resolve(__dirname, "../../tests/print/private-cupsd.sh");

const session = useBrowserSession();
let service = "";
let work = "";

function cupsEnv(): Record<string, string> {
  return { CUPS_SERVER: join(service, "cups.sock") };
}

/** Page sizes in points, in page order. */
function pageSizes(path: string): { w: number; h: number }[] {
  const info = execFileSync("pdfinfo", ["-f", "1", "-l", "9999", path], { encoding: "utf8" });
  return [...info.matchAll(/Page\s+\d+ size:\s+([\d.]+) x ([\d.]+) pts/g)].map((m) => ({ w: Number(m[1]), h: Number(m[2]) }));
}

function activeJobs(queue: string): string {
  return execFileSync("lpstat", ["-o", queue], { encoding: "utf8", env: { ...process.env, ...cupsEnv() } }).trim();
}

/** The interface with a fronts PDF of the given titles loaded (one set per front unless placed otherwise). */
async function interfaceWith(name: string, titles: string[]): Promise<Page> {
  const source = join(work, `${name}.pdf`);
  await makeFrontsPdf(session.browser, source, titles);
  const host = await session.host({ dialogs: [[source]], env: cupsEnv() });
  const page = await session.openInterface(host);
  await page.click("#btnAddFile");
  await page.waitForFunction((n) => document.querySelectorAll("#pageList .page-card").length === n, titles.length, { timeout: 20000 });
  return page;
}

/** The interface with the fronts PDF loaded, its pages placed as three sets. */
function interfaceWithThreeSets(name: string): Promise<Page> {
  return interfaceWith(name, ["첫째 권", "둘째 권", "셋째 권"]);
}

/** The backend operations the page calls from now on, in order. */
function recordCalls(page: Page): string[] {
  const calls: string[] = [];
  page.on("request", (r) => {
    const m = /\/rpc\/(\w+)/.exec(r.url());
    if (m) calls.push(m[1]);
  });
  return calls;
}

/** Presses "표지 인쇄" and waits for the preview with its first sheet drawn. */
async function openPreview(page: Page): Promise<string> {
  await page.click("#btnPrintCover");
  await pastFoldNotes(page, page.locator("#modalPrintPreview:not(.hidden)"));
  await page.waitForSelector('#printPreviewCanvas[data-sheet="1"]', { timeout: 30000 });
  return (await page.locator("#printPreviewPath").textContent()) ?? "";
}

beforeAll(async () => {
  work = mkdtempSync(join(tmpdir(), "quarvel-e2e-print-"));
  // The print filters run as the user lp and must reach the service's folders.
  chmodSync(work, 0o755);
  service = join(work, "cups");
  execFileSync("bash", [SCRIPT, "start", service, "main"], { stdio: "inherit", timeout: 60000 });
}, 90000);

afterAll(async () => {
  if (service) execFileSync("bash", [SCRIPT, "stop", service], { stdio: "inherit", timeout: 60000 });
  if (work) rmSync(work, { recursive: true, force: true });
});

describe("printing the cover", () => {
  it("previews the sheets and prints them unchanged on the default printer", async () => {
    const page = await interfaceWithThreeSets("printed");
    const calls = recordCalls(page);
    const cover = await openPreview(page);
    expect(cover).toMatch(/printed_표지\(3세트\)\.pdf$/);
    // The check ran first and had nothing to say.
    expect(calls.indexOf("Preflight")).toBeGreaterThanOrEqual(0);
    expect(calls.indexOf("MakeCoverQuiet")).toBeGreaterThan(calls.indexOf("Preflight"));
    expect(await page.locator("#modalPreflight").isHidden()).toBe(true);

    await expect.poll(() => page.locator("#printPreviewPageLabel").textContent()).toBe("세트 1 / 3");
    expect(await page.locator("#btnPrintPreviewPrev").isDisabled()).toBe(true);
    const options = await page.locator("#selPrintPrinter option").allTextContents();
    expect(options).toEqual(["quarvel-held — 일시 정지됨", "quarvel-hold", "quarvel-pdf (기본)"]);
    expect(await page.locator("#selPrintPrinter").inputValue()).toBe("quarvel-pdf");
    const canvas = await page.locator("#printPreviewCanvas").evaluate((c: HTMLCanvasElement) => ({ w: c.width, h: c.height }));
    const [sheet] = pageSizes(cover);
    expect(canvas.w).toBeGreaterThan(100);
    expect(canvas.w / canvas.h).toBeCloseTo(sheet.w / sheet.h, 1);

    // Right three times ends on the last sheet.
    for (let i = 0; i < 3; i++) await page.keyboard.press("ArrowRight");
    await expect.poll(() => page.locator("#printPreviewPageLabel").textContent()).toBe("세트 3 / 3");
    await page.waitForSelector('#printPreviewCanvas[data-sheet="3"]');
    expect(await page.locator("#btnPrintPreviewNext").isDisabled()).toBe(true);

    await page.fill("#numPrintCopies", "2");
    await page.click("#btnPrintPreviewConfirm");
    // The answer to the print, whichever it is.
    const toast = page.locator(".toast", { hasText: /표지 인쇄 요청|인쇄 실패|인쇄를 취소/ }).last();
    await toast.waitFor({ timeout: 60000 });
    expect(await toast.textContent()).toBe("표지 인쇄 요청을 보냈습니다. 프린터: quarvel-pdf 페이지(세트): 3 매수: 2부");
    expect(await toast.getAttribute("class")).toContain("success");
    await page.waitForSelector("#modalPrintProgress.hidden", { state: "attached" });

    const printed = readdirSync(join(service, "out")).filter((f) => f.includes("printed_") && f.endsWith(".pdf"));
    expect(printed).toHaveLength(1);
    const sizes = pageSizes(join(service, "out", printed[0]));
    const expected = pageSizes(cover);
    expect(sizes).toHaveLength(3);
    sizes.forEach((s, i) => {
      expect(s.w).toBeCloseTo(expected[i].w, 0);
      expect(s.h).toBeCloseTo(expected[i].h, 0);
    });
  }, 180000);

  it("asks the check's questions first: 취소 makes nothing, 계속 makes the cover and opens the preview", async () => {
    // A spine page as wide as a face: the check warns about its width.
    const page = await interfaceWith("widespine", ["앞표지", "넓은 책등"]);
    await page.dragAndDrop('#pageList .page-card[data-index="0"]', '.set-card[data-set="0"] .slot-front');
    await page.waitForSelector('.set-card[data-set="0"] .slot-spine.filled', { timeout: 60000 });
    await page.dragAndDrop('#pageList .page-card[data-index="1"]', '.set-card[data-set="0"] .slot-back');
    await page.dragAndDrop('.set-card[data-set="0"] .slot-back', '.set-card[data-set="0"] .slot-spine');
    expect(await page.getAttribute('.set-card[data-set="0"] .slot-spine', "data-page")).toBe("2");
    const calls = recordCalls(page);

    const dialog = page.locator("#modalPreflight");
    await page.click("#btnPrintCover");
    await dialog.waitFor({ state: "visible", timeout: 120000 });
    expect(await page.locator('#preflightList li[data-kind="spineWidth"]').count()).toBe(1);
    expect(await page.locator("#modalPrintProgress").isHidden()).toBe(true);
    await page.click("#btnPreflightCancel");
    await dialog.waitFor({ state: "hidden" });
    await page.waitForSelector("#modalPrintProgress.hidden", { state: "attached" });
    expect(calls).not.toContain("MakeCoverQuiet");
    expect(await page.locator("#modalPrintPreview").isHidden()).toBe(true);

    await page.click("#btnPrintCover");
    await dialog.waitFor({ state: "visible", timeout: 120000 });
    await page.click("#btnPreflightContinue");
    await page.waitForSelector("#modalPrintPreview:not(.hidden)", { timeout: 120000 });
    expect(calls.filter((c) => c === "MakeCoverQuiet")).toHaveLength(1);
    expect(await page.locator("#printPreviewPath").textContent()).toMatch(/widespine.*\.pdf$/);
    await page.click("#btnPrintPreviewCancel");
    await page.waitForSelector("#modalPrintPreview.hidden", { state: "attached" });
  }, 180000);

  it("cancels a job held on a stopped queue and remembers the printer", async () => {
    const page = await interfaceWithThreeSets("held");
    await openPreview(page);
    await page.selectOption("#selPrintPrinter", "quarvel-held");
    const printReply = page.waitForResponse((r) => r.url().endsWith("/rpc/PrintPDF"), { timeout: 60000 });
    await page.click("#btnPrintPreviewConfirm");
    await page.waitForSelector("#modalPrintProgress:not(.hidden)");
    await expect
      .poll(() => page.locator("#printProgressMessage").textContent(), { timeout: 30000 })
      .toBe("프린터가 멈춰 있어 대기 중입니다… (0/3)");
    expect(await page.locator("#printProgressSub").textContent()).toBe("페이지(세트) 전송… (0/3)");
    expect(activeJobs("quarvel-held")).not.toBe("");

    await page.keyboard.press("Escape");
    await page.locator(".toast.success", { hasText: "인쇄를 취소했습니다." }).waitFor({ timeout: 30000 });
    await page.waitForSelector("#modalPrintProgress.hidden", { state: "attached" });
    expect(activeJobs("quarvel-held")).toBe("");
    // The page knows the cancel by the reply's kind, not by its words.
    expect(await (await printReply).json()).toEqual({ ok: false, error: "인쇄가 취소되었습니다", kind: "cancelled" });

    // The next preview preselects the printer used last.
    await openPreview(page);
    expect(await page.locator("#selPrintPrinter").inputValue()).toBe("quarvel-held");
    await page.click("#btnPrintPreviewCancel");
    await page.waitForSelector("#modalPrintPreview.hidden", { state: "attached" });
    expect(await page.locator("#printPreviewCanvas").evaluate((c: HTMLCanvasElement) => c.width)).toBe(0);
  }, 180000);
});
