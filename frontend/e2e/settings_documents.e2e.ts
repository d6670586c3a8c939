// Settings documents in the browser host: a job is saved through the
// (scripted) save dialog, "전체 초기화" empties the window, the document is
// loaded through the (scripted) open dialog, and the job makes the same
// cover as before.
import { execFileSync } from "node:child_process";
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import type { Browser, Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { useBrowserSession } from "./session";

/** A PDF of A5 pages with a title each. */
async function makePdf(browser: Browser, path: string, count: number): Promise<void> {
  const page = await browser.newPage();
  const body = Array.from({ length: count }, (_, i) => `<div class="pg">쪽 ${i + 1}</div>`).join("");
  await page.setContent(
    `<style>@page{size:148mm 210mm;margin:0} body{margin:0} .pg{width:148mm;height:210mm;page-break-after:always;font-size:30pt}</style>${body}`,
  );
  await page.pdf({ path, width: "148mm", height: "210mm" });
  await page.close();
}

/** Page sizes in points, in page order. */
function pageSizes(path: string): string[] {
  const info = execFileSync("pdfinfo", ["-f", "1", "-l", "9999", path], { encoding: "utf8" });
  return [...info.matchAll(/Page\s+\d+ size:\s+([\d.]+ x [\d.]+) pts/g)].map((m) => m[1]);
}

async function toastWith(page: Page, text: string | RegExp): Promise<{ kind: string; text: string }> {
  const toast = page.locator(".toast").filter({ hasText: text }).last();
  await toast.waitFor({ timeout: 60000 });
  return {
    kind: ((await toast.getAttribute("class")) ?? "").replace("toast", "").trim(),
    text: (await toast.textContent()) ?? "",
  };
}

/**
 * Presses "표지 만들기", goes on past the preflight dialog (this job's spines
 * are whole pages, wider than their books) and gives the path the backend
 * answered with.
 */
async function makeCover(page: Page): Promise<string> {
  const answered = page.waitForResponse((r) => r.url().includes("/rpc/MakeCover"), { timeout: 120000 });
  await page.click("#btnMakeCover");
  await page.locator("#modalPreflight").waitFor({ state: "visible", timeout: 120000 });
  await page.click("#btnPreflightContinue");
  const body = (await (await answered).json()) as { ok: boolean; result?: unknown; error?: string };
  expect(body.error).toBeUndefined();
  expect(typeof body.result).toBe("string");
  return String(body.result);
}

/** What the window shows of the job: fields, toolbar, files and every set card. */
async function windowState(page: Page) {
  return page.evaluate(() => {
    const value = (id: string) => (document.getElementById(id) as HTMLInputElement).value;
    return {
      bleed: value("txtBleed"),
      cropGap: value("txtCropGap"),
      pageCrop: (document.getElementById("chkPageCrop") as HTMLInputElement).checked,
      paper: value("selDefaultPaper"),
      files: [...document.querySelectorAll("#fileList .file-name")].map((n) => n.textContent),
      sets: [...document.querySelectorAll(".set-card")].map((card) => ({
        selected: card.classList.contains("selected"),
        slots: [...card.querySelectorAll("[data-page]")].map((s) => s.getAttribute("data-page")),
        turns: [...card.querySelectorAll(".rotate-btn")].map((b) => b.textContent),
        pageCount: (card.querySelector(".set-page-count") as HTMLInputElement).value,
        thickness: (card.querySelector(".set-thickness") as HTMLInputElement).value,
      })),
    };
  });
}

const session = useBrowserSession();

describe("settings documents", () => {
  it("a job of three sets is saved, cleared, loaded and makes the same cover", async () => {
    const dir = session.tempDir("quarvel-e2e-settings-");
    const source = join(dir, "원고 & 표지.pdf");
    await makePdf(session.browser, source, 6);
    const saved = join(dir, "작업");
    const host = await session.host({ dialogs: [[source], saved, [`${saved}.qrvx`]] });
    const page = await session.openInterface(host);

    await page.click("#btnAddFile");
    await page.waitForFunction(() => document.querySelectorAll("#pageList .page-card").length === 6);
    // Three sets of front and spine with a blank back, then page counts, a
    // typed thickness, a turned front, a bleed, a crop mark gap and a toolbar paper.
    await page.click("#btnMovePairs");
    await expect.poll(() => page.locator(".set-card").count()).toBe(3);
    await page.selectOption("#selDefaultPaper", "b80");
    await page.fill("#setPageCount0", "320");
    await page.press("#setPageCount0", "Enter");
    await page.fill("#setThickness1", "7.7");
    await page.press("#setThickness1", "Enter");
    await page.fill("#setPageCount2", "100");
    await page.press("#setPageCount2", "Enter");
    await page.click('.set-card[data-set="0"] .rotate-front .rotate-btn');
    await page.fill("#txtBleed", "3");
    await page.fill("#txtCropGap", "4");
    await page.click('.set-card[data-set="2"]');
    const before = await windowState(page);
    expect(before.sets.map((s) => [s.pageCount, s.thickness])).toEqual([["320", "14.4"], ["", "7.7"], ["100", "4.5"]]);
    const firstCover = await makeCover(page);
    const sheets = pageSizes(firstCover);
    expect(sheets).toHaveLength(3);

    await page.keyboard.press("Control+Shift+E");
    const savedToast = await toastWith(page, "설정을 저장했습니다");
    expect(savedToast).toEqual({ kind: "success", text: `설정을 저장했습니다: ${saved}.qrvx` });
    const text = readFileSync(`${saved}.qrvx`, "utf8");
    expect(text.startsWith('{\n  "kind": "quarvel-settings",\n  "version": 1,\n  "savedAt": "')).toBe(true);
    expect(text.endsWith("\n  ]\n}")).toBe(true);
    expect(text).toContain("\\u0026 표지.pdf");
    const doc = JSON.parse(text);
    expect(doc.sets).toHaveLength(3);
    expect(doc.sets[1].back).toMatchObject({ filePath: "None", label: "blank" });
    expect(doc.ui).toMatchObject({ bleed: 3, cropGap: 4, cropMarkGap: 4, defaultPaperKey: "b80", selectedSetIdx: 2 });

    await page.click("#btnClearAll");
    await expect.poll(() => page.locator("#fileList .file-row").count()).toBe(0);
    expect(await page.locator("#pageList .page-card").count()).toBe(0);
    expect(await page.locator(".set-card").count()).toBe(1);
    await page.fill("#txtBleed", "0");
    await page.fill("#txtCropGap", "3");
    await page.selectOption("#selDefaultPaper", "m80");

    await page.click("#btnLoadUISettings");
    expect(await toastWith(page, "설정을 불러왔습니다")).toEqual({ kind: "success", text: "설정을 불러왔습니다 · 세트 3개" });
    await page.waitForFunction(() => document.querySelectorAll("#pageList .page-card").length === 6);
    expect(await windowState(page)).toEqual(before);

    const secondCover = await makeCover(page);
    expect(pageSizes(secondCover)).toEqual(sheets);
  }, 180000);

  it("a job of dropped files is saved with copies of them and loads in a later run", async () => {
    const dir = session.tempDir("quarvel-e2e-settings-");
    const source = join(dir, "made.pdf");
    await makePdf(session.browser, source, 4);
    const saved = join(dir, "드롭 작업");
    const first = await session.host({ dialogs: [saved] });
    const page = await session.openInterface(first);
    // Dropped from the desktop: the browser sends the bytes, the host keeps
    // them in the run's upload folder.
    await page.evaluate((b64) => {
      const data = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
      const dt = new DataTransfer();
      dt.items.add(new File([data], "드롭 원고.pdf", { type: "application/pdf" }));
      document.getElementById("pageList")!.dispatchEvent(new DragEvent("drop", { dataTransfer: dt, bubbles: true, cancelable: true }));
    }, readFileSync(source).toString("base64"));
    await page.waitForFunction(() => document.querySelectorAll("#pageList .page-card").length === 4);
    const uploaded = ((await page.getAttribute("#fileList .file-row", "title")) ?? "").split("\n")[0];
    expect(uploaded.startsWith(first.dir)).toBe(true);
    await page.click("#btnMovePairs");
    await expect.poll(() => page.locator(".set-card").count()).toBe(2);

    await page.keyboard.press("Control+Shift+E");
    expect(await toastWith(page, "설정을 저장했습니다")).toEqual({ kind: "success", text: `설정을 저장했습니다: ${saved}.qrvx` });
    const copy = join(`${saved}_파일`, "드롭 원고.pdf");
    const doc = JSON.parse(readFileSync(`${saved}.qrvx`, "utf8"));
    expect(doc.sets.map((s: { front: { filePath: string } }) => s.front.filePath)).toEqual([copy, copy]);
    expect(readFileSync(copy).equals(readFileSync(source))).toBe(true);

    // The run ends and its upload folder with it; a new run loads the job.
    await first.stop();
    expect(existsSync(uploaded)).toBe(false);
    const second = await session.host({ dialogs: [[`${saved}.qrvx`]] });
    const again = await session.openInterface(second);
    await again.click("#btnLoadUISettings");
    expect(await toastWith(again, "설정을 불러왔습니다")).toEqual({ kind: "success", text: "설정을 불러왔습니다 · 세트 2개" });
    await again.waitForFunction(() => document.querySelectorAll("#pageList .page-card").length === 4);
    expect(await again.locator("#fileList .file-row .file-name").allTextContents()).toEqual(["드롭 원고.pdf"]);
    // The row's tooltip begins with the file's path.
    expect(((await again.getAttribute("#fileList .file-row", "title")) ?? "").split("\n")[0]).toBe(copy);
    expect(await again.locator(".toast.error").count()).toBe(0);
  }, 180000);

  it("refuses a document of another program and a file with a byte-order mark", async () => {
    const dir = session.tempDir("quarvel-e2e-settings-");
    const foreign = join(dir, "other.qrvx");
    const bom = join(dir, "bom.qrvx");
    execFileSync("sh", ["-c", `printf '%s' '{"kind":"other-program","ui":{"bleed":9}}' > "$1"; printf '\\357\\273\\277{}' > "$2"`, "sh", foreign, bom]);
    const host = await session.host({ dialogs: [[foreign], [bom]] });
    const page = await session.openInterface(host);

    await page.click("#btnLoadUISettings");
    expect(await toastWith(page, "설정 불러오기 실패")).toEqual({
      kind: "error",
      text: "설정 불러오기 실패: Quarvel 설정 파일이 아닙니다 (kind=other-program)",
    });
    expect(await page.inputValue("#txtBleed")).not.toBe("9");
    await page.keyboard.press("Control+Shift+L");
    const refused = await toastWith(page, "설정 JSON을 해석할 수 없습니다");
    expect(refused.kind).toBe("error");
    expect(refused.text.startsWith("설정 불러오기 실패: 설정 JSON을 해석할 수 없습니다: ")).toBe(true);
    expect(existsSync(foreign)).toBe(true);
  }, 120000);
});
