// The paper library and the spine of the bound book in the browser host: a
// stock added in the window is in every paper list, survives a restart,
// round-trips through CSV and travels in a settings document to a fresh
// profile; a 3-set job with a two-section spine, glue and rounding shows
// CalcSpine's thickness on its card and in the bulk dialog, and its sheet's
// spine has that width.
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import type { Host } from "./harness";
import { useBrowserSession } from "./session";
// @ts-expect-error: a plain JavaScript module of the benchmark
import { makePdf } from "../../bench/thumbnails/make_pdf.mjs";

const session = useBrowserSession();
const STOCK = "우리 미색 80g";

async function rpc(host: Host, name: string, args: unknown[]): Promise<unknown> {
  const r = await fetch(`${host.origin}/rpc/${name}`, {
    method: "POST",
    headers: { "Content-Type": "application/json", "X-Quarvel-Token": host.token },
    body: JSON.stringify(args),
  });
  const body = (await r.json()) as { result?: unknown; error?: string };
  if (body.error) throw new Error(body.error);
  return body.result;
}

async function toastWith(page: Page, text: string | RegExp): Promise<string> {
  const toast = page.locator(".toast").filter({ hasText: text }).last();
  await toast.waitFor({ timeout: 60000 });
  return (await toast.textContent()) ?? "";
}

/** The labels of a select's options. */
const optionTexts = (page: Page, selector: string) =>
  page.locator(`${selector} option`).allTextContents();

/** Adds a stock through the dialog, its thickness given as pages per inch, and saves the library. */
async function addStock(page: Page, name: string, ppi: string): Promise<void> {
  await page.click("#btnPaperLibrary");
  await page.fill("#txtPaperName", name);
  await page.selectOption("#selPaperUnit", "ppi");
  await page.fill("#txtPaperValue", ppi);
  await expect.poll(() => page.textContent("#paperValuePreview")).toBe("= 92.4 µm");
  await page.click("#btnAddPaper");
  await page.click("#btnSavePapers");
  await toastWith(page, "용지 목록을 저장했습니다");
}

describe("paper library", () => {
  it("a stock added in the window is in every paper list, survives a restart and round-trips through CSV", async () => {
    const dir = session.tempDir("quarvel-e2e-papers-");
    const config = join(dir, "config");
    const csv = join(dir, "용지");
    const host = await session.host({ env: { XDG_CONFIG_HOME: config }, dialogs: [csv] });
    const page = await session.openInterface(host);

    // A broken row is refused naming it, and nothing is written.
    await page.click("#btnPaperLibrary");
    await page.fill("#txtPaperName", "너무 두꺼운 보드");
    await page.fill("#txtPaperValue", "2500");
    await page.click("#btnAddPaper");
    await page.click("#btnSavePapers");
    expect(await toastWith(page, "용지 목록 저장 실패")).toContain("16번째 줄(너무 두꺼운 보드)");
    await page.click("#btnCancelPapers");
    expect(await rpc(host, "GetPaperLibrary", [])).toEqual({ stocks: null });

    await addStock(page, STOCK, "550");
    expect(await optionTexts(page, "#selDefaultPaper")).toContain(STOCK);
    await page.click("#btnOpenSettings");
    expect(await optionTexts(page, "#selSettingsBulkPaper")).toContain(STOCK);
    expect(await optionTexts(page, '#setPaperRows .bulk-row select[aria-label="세트 1 용지 종류"]')).toContain(STOCK);
    await page.click('[aria-label="세트 1 책등 사양"]');
    expect(await optionTexts(page, '[aria-label="본문 1 용지"]')).toContain(STOCK);
    expect(await optionTexts(page, "#spineSetCoverStock")).toContain(`${STOCK} (92.4µm)`);
    await page.click("#btnCancelSpine");
    await page.click("#btnCancelSettings");
    expect(await optionTexts(page, "#jobCoverStock")).toContain(`${STOCK} (92.4µm)`);

    // Exported for the shop's other machines.
    await page.click("#btnPaperLibrary");
    await page.click("#btnExportPaperCsv");
    await toastWith(page, "CSV로 저장했습니다");
    const text = readFileSync(`${csv}.csv`, "utf8");
    expect(text).toContain(`${STOCK},92.4\r\n`);
    expect(text).toContain("아트지 250g,255\r\n");
    await page.click("#btnCancelPapers");
    await host.stop();

    // A restart reads it back; the CSV of another machine is merged in.
    writeFileSync(join(dir, "other.csv"), "이름,두께(µm)\n스노우지 100g,97\n우리 백상 120g,133\n");
    const again = await session.host({ env: { XDG_CONFIG_HOME: config }, dialogs: [[join(dir, "other.csv")]] });
    const second = await session.openInterface(again);
    expect(await optionTexts(second, "#selDefaultPaper")).toContain(STOCK);
    await second.click("#btnPaperLibrary");
    await second.click("#btnImportPaperCsv");
    expect(await toastWith(second, "CSV에서 용지")).toContain("1개를 추가하고 1개의 두께를 바꿨습니다");
    await second.click("#btnSavePapers");
    await toastWith(second, "용지 목록을 저장했습니다");
    const stored = (await rpc(again, "GetPaperLibrary", [])) as { stocks: { name: string; micrometres: number }[] };
    expect(stored.stocks.find((s) => s.name === "스노우지 100g")!.micrometres).toBe(97);
    expect(stored.stocks.at(-1)).toMatchObject({ name: "우리 백상 120g", micrometres: 133 });
    expect(await optionTexts(second, "#selDefaultPaper")).toContain("우리 백상 120g");
  }, 180000);

  it("a stock travels in a settings document to a fresh profile, which offers to add it", async () => {
    const dir = session.tempDir("quarvel-e2e-papers-");
    const saved = join(dir, "작업");
    const first = await session.host({ env: { XDG_CONFIG_HOME: join(dir, "a") }, dialogs: [saved] });
    const page = await session.openInterface(first);
    await addStock(page, STOCK, "550");
    await page.selectOption("#selDefaultPaper", { label: STOCK });
    await page.fill("#setPageCount0", "200");
    await page.press("#setPageCount0", "Enter");
    await expect.poll(() => page.inputValue("#setThickness0")).toBe("9.2"); // 100 sheets of 92.4 um
    await page.keyboard.press("Control+Shift+E");
    await toastWith(page, "설정을 저장했습니다");

    const fresh = await session.host({ env: { XDG_CONFIG_HOME: join(dir, "b") }, dialogs: [[`${saved}.qrvx`]] });
    const other = await session.openInterface(fresh);
    expect(await optionTexts(other, "#selDefaultPaper")).not.toContain(STOCK);
    await other.click("#btnLoadUISettings");
    await other.locator("#modalQuestion").waitFor({ state: "visible" });
    expect(await other.textContent("#questionText")).toContain(`${STOCK} 92.4µm`);
    // Its sets keep the document's micrometres before anything is added.
    expect(await other.inputValue("#setThickness0")).toBe("9.2");
    expect(await other.textContent('.set-card[data-set="0"] .paper-chip')).toBe(`용지 ${STOCK}`);
    await other.click("#btnQuestionYes");
    await toastWith(other, "용지 목록에 추가했습니다");
    const stored = (await rpc(fresh, "GetPaperLibrary", [])) as { stocks: { name: string; micrometres: number }[] };
    expect(stored.stocks.at(-1)).toMatchObject({ name: STOCK, micrometres: 92.4 });
    await other.fill("#setPageCount0", "300");
    await expect.poll(() => other.inputValue("#setThickness0")).toBe("13.9"); // 150 x 92.4 = 13.86
  }, 180000);

  it("a 3-set job with a two-section spine, glue and rounding: card, bulk dialog and sheet agree with CalcSpine", async () => {
    const dir = session.tempDir("quarvel-e2e-papers-");
    const source = join(dir, "원고.pdf");
    writeFileSync(source, makePdf({ pages: 9 }));
    const host = await session.host({ dialogs: [[source]] });
    const page = await session.openInterface(host);
    await page.click("#btnAddFile");
    await page.waitForFunction(() => document.querySelectorAll("#pageList .page-card").length === 9);
    await page.click("#btnMoveAll");
    await expect.poll(() => page.locator(".set-card").count()).toBe(3);

    await page.click("#btnOpenSettings");
    for (const [n, pages] of [[1, "100"], [2, "240"], [3, "320"]] as const) {
      await page.fill(`[aria-label="세트 ${n} 페이지 수"]`, pages);
    }
    await page.click('[aria-label="세트 2 책등 사양"]');
    await page.click("#btnAddSpineSection");
    await page.fill('[aria-label="본문 2 페이지 수"]', "16");
    await page.selectOption('[aria-label="본문 2 용지"]', "a150");
    await page.uncheck("#chkSpineUseJob");
    await page.fill("#spineSetGlueMM", "1");
    await page.selectOption("#spineSetRoundStep", "0.5");
    await expect.poll(() => page.textContent("#spineTotal")).toBe("13.5");
    await page.click("#btnApplySpine");
    await expect.poll(() => page.inputValue('[aria-label="세트 2 책두께 mm"]')).toBe("13.5");
    const spec = {
      sections: [{ pages: 240, micrometres: 94, doubleSided: true }, { pages: 16, micrometres: 160, doubleSided: true }],
      glueMM: 1,
      roundStepMM: 0.5,
      roundMode: "nearest",
    };
    const calc = (await rpc(host, "CalcSpine", [spec])) as { thicknessMM: number };
    expect(calc.thicknessMM).toBe(13.5);

    // The sheet of set 2 as its preview asks for it carries the spine make-up.
    const sheet = page.waitForResponse(
      (r) => r.url().includes("/rpc/MakeSetSheet") && (r.request().postData() ?? "").includes('"spines"'),
      { timeout: 60000 },
    );
    await page.click("#btnConfirmSettings");
    expect(await page.inputValue("#setThickness1")).toBe("13.5");
    expect(await page.inputValue("#setThickness0")).toBe("4.7");
    expect(await page.inputValue("#setThickness2")).toBe("15.0");
    const answer = (await (await sheet).json()) as { result: { layout: { panels: { kind: string; rect: { w: number } }[] } } };
    const spine = answer.result.layout.panels.find((p) => p.kind === "spine")!;
    expect(spine.rect.w).toBeCloseTo(calc.thicknessMM, 6);
  }, 180000);
});
