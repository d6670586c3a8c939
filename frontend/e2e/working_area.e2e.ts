// The working area in the browser host: source files added through the
// scripted file dialog, the page grid with its thumbnails and selection,
// placing pages into cover sets, thickness from page counts, rotations and
// the preview's proportions. Test PDFs are made by the benchmark's PDF maker.
import { execFileSync } from "node:child_process";
import { readFileSync, writeFileSync } from "node:fs";
import { join, resolve } from "node:path";
import type { Page } from "playwright-core";
import { beforeAll, describe, expect, it } from "vitest";
import { useBrowserSession } from "./session";

const maker = resolve(__dirname, "../../bench/thumbnails/make_pdf.mjs");

const session = useBrowserSession();
let dir: string;

/** A PDF of `pages` numbered A4 pages. */
function numberedPdf(name: string, pages: number): string {
  const path = join(dir, name);
  execFileSync(process.execPath, [maker, path, String(pages)]);
  return path;
}

async function open(dialogs: unknown[]): Promise<Page> {
  const host = await session.host({ dialogs });
  const page = await session.page({ width: 1400, height: 950 });
  await page.goto(host.url);
  await page.waitForSelector("body:not(.starting)");
  return page;
}

const cardCount = (page: Page) => page.locator("#pageList .page-card").count();
const setCount = (page: Page) => page.locator("#previewArea .set-card").count();

async function waitForCards(page: Page, n: number): Promise<void> {
  await page.waitForFunction((k) => document.querySelectorAll("#pageList .page-card").length === k, n, {
    timeout: 20000,
  });
}

/** Waits for a toast with exactly this text and kind. */
async function toast(page: Page, text: string, kind: "success" | "error" | "info"): Promise<void> {
  await page.locator(`.toast.${kind}`, { hasText: text }).first().waitFor({ timeout: 10000 });
}

/** Page numbers in the back, spine and front slots of a set (null when empty). */
async function slots(page: Page, set: number): Promise<(number | null)[]> {
  return page.$$eval(`#previewArea .set-card[data-set="${set}"] .slot:not([hidden])`, (els) =>
    els.map((e) => ((e as HTMLElement).dataset.page ? Number((e as HTMLElement).dataset.page) : null)),
  );
}

beforeAll(() => {
  dir = session.tempDir("quarvel-wa-");
});

describe("source files", () => {
  it("adds a 30-page PDF by dialog, draws its thumbnails and makes 10 sets (3p) or 15 with blank backs (2p)", async () => {
    const page = await open([[numberedPdf("thirty.pdf", 30)]]);
    await page.click("#btnAddFile");
    await waitForCards(page, 30);
    await toast(page, "1개 파일 추가됨", "success");
    await page.waitForSelector('#pageList img.thumb[data-thumb="drawn"]', { timeout: 20000 });
    expect(await page.textContent('#pageList .page-card[data-index="0"] .page-size')).toBe("210 x297");

    await page.click("#btnMoveAll");
    await toast(page, "10개 세트를 앞면 → 세네카 → 뒷면 순서로 적용했습니다.", "success");
    expect(await setCount(page)).toBe(10);
    expect(await slots(page, 0)).toEqual([3, 2, 1]);
    expect(await slots(page, 9)).toEqual([30, 29, 28]);
    // The first set's sheet is drawn from the PDF.
    await page.waitForSelector('.set-card[data-set="0"] .sheet-canvas[data-paint="drawn"]', { timeout: 20000 });
    const withBack = await page.getAttribute('.set-card[data-set="0"] .sheet-canvas', "data-sheet");

    await page.click("#btnMovePairs");
    await toast(page, "15개 세트를 앞면 → 세네카 순서로 적용하고 뒷면을 빈 페이지로 처리했습니다.", "success");
    expect(await setCount(page)).toBe(15);
    expect(await slots(page, 14)).toEqual([0, 30, 29]);
    expect(await page.locator(".set-card .slot-back.blank").count()).toBe(15);
    // The blank back is another sheet.
    await page.waitForFunction(
      (before) => {
        const canvas = document.querySelector<HTMLCanvasElement>('.set-card[data-set="0"] .sheet-canvas[data-paint="drawn"]');
        return !!canvas && canvas.dataset.sheet !== before;
      },
      withBack,
      { timeout: 20000 },
    );
  });

  it("shows the backend's page pictures without starting PDF.js, the placeholder for a page that cannot be drawn, and refuses files never read", async () => {
    const pdf = numberedPdf("pictures.pdf", 4);
    const page = await open([[pdf]]);
    const asked: string[] = [];
    page.on("request", (r) => asked.push(r.url()));
    // Page 3's picture fails as a damaged page would.
    await page.route(/\/page-image\?.*page=3(&|$)/, (route) => route.fulfill({ status: 422, body: "damaged" }));
    await page.click("#btnAddFile");
    await waitForCards(page, 4);
    await page.waitForFunction(() => document.querySelectorAll('#pageList [data-thumb="drawn"]').length === 3, null, {
      timeout: 20000,
    });
    await page.waitForSelector('#pageList .page-card[data-index="2"] canvas[data-thumb="failed"]');
    const first = await page.$eval('#pageList .page-card[data-index="0"] img.thumb', (img) => ({
      width: (img as HTMLImageElement).naturalWidth,
      height: (img as HTMLImageElement).naturalHeight,
    }));
    expect(first.width).toBe(120);
    expect(Math.abs(first.height - 170)).toBeLessThanOrEqual(1); // A4 at 120 px wide
    const pictures = asked.filter((u) => u.includes("/page-image?"));
    expect(pictures.length).toBe(4);
    expect(new URL(pictures[0]).searchParams.get("w")).toBe("120");
    expect(asked.some((u) => u.includes("/pdf-file/") || u.includes("pdf.worker") || u.includes("pdf_service"))).toBe(false);

    // The placeholder: grey with "p.3" in the middle.
    const grey = await page.$eval('#pageList .page-card[data-index="2"] canvas', (c) =>
      Array.from((c as HTMLCanvasElement).getContext("2d")!.getImageData(2, 2, 1, 1).data.slice(0, 3)),
    );
    expect(grey).toEqual([0xe8, 0xe8, 0xf0]);

    const status = await page.evaluate(async (other) => {
      const token = new URLSearchParams(location.search).get("token") ?? "";
      const q = new URLSearchParams({ path: other, page: "1", w: "120", rot: "0" });
      return (await fetch(`page-image?${q}`, { headers: { "X-Quarvel-Token": token } })).status;
    }, numberedPdf("never-read.pdf", 1));
    expect(status).toBe(403);
  });

  it("appends with Shift, names files on cards, and removes a file with its slots", async () => {
    const a = numberedPdf("a.pdf", 3);
    const b = numberedPdf("b.pdf", 2);
    const page = await open([[a, b]]);
    await page.click("#btnAddFile");
    await waitForCards(page, 3);
    await toast(page, "2개 파일 추가됨", "success");
    expect(await page.locator("#pageList .page-file").count()).toBe(0);

    await page.click('#fileList .file-row[data-index="1"]', { modifiers: ["Shift"] });
    await waitForCards(page, 5);
    await toast(page, "b.pdf 2페이지를 목록에 추가했습니다.", "success");
    expect(await page.locator("#pageList .page-file").allTextContents()).toEqual([
      "a.pdf", "a.pdf", "a.pdf", "b.pdf", "b.pdf",
    ]);
    await page.click('#fileList .file-row[data-index="1"]', { modifiers: ["Shift"] });
    await toast(page, "b.pdf 페이지는 이미 목록에 있습니다.", "info");
    expect(await cardCount(page)).toBe(5);

    // A page of a.pdf goes into the first set by double-click; removing a.pdf empties that slot.
    await page.dblclick('#pageList .page-card[data-index="0"]');
    expect(await slots(page, 0)).toEqual([null, null, 1]);
    await page.click('#fileList .file-row[data-index="0"] .file-remove');
    await toast(page, "a.pdf 파일을 목록에서 제거했습니다 · 표지 미리보기 1개 슬롯 정리", "success");
    expect(await cardCount(page)).toBe(2);
    expect(await slots(page, 0)).toEqual([null, null, null]);
    expect(await page.locator("#fileList .file-row").allTextContents()).toEqual(["b.pdf－"]);
  });

  it("uploads a PDF dropped into the page and lists it; other files are not sent", async () => {
    const page = await open([]);
    const uploads: string[] = [];
    page.on("request", (r) => {
      if (r.url().includes("/upload?")) uploads.push(decodeURIComponent(new URL(r.url()).searchParams.get("name") ?? ""));
    });
    const bytes = readFileSync(numberedPdf("드롭 원고.pdf", 4)).toString("base64");
    await page.evaluate((b64) => {
      const data = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
      const dt = new DataTransfer();
      dt.items.add(new File([data], "드롭 원고.pdf", { type: "application/pdf" }));
      dt.items.add(new File(["메모"], "notes.txt", { type: "text/plain" }));
      document.getElementById("pageList")!.dispatchEvent(new DragEvent("drop", { dataTransfer: dt, bubbles: true, cancelable: true }));
    }, bytes);
    await waitForCards(page, 4);
    await toast(page, "1개 파일 추가됨", "success");
    expect(uploads).toEqual(["드롭 원고.pdf"]);
    expect(await page.locator("#fileList .file-row .file-name").allTextContents()).toEqual(["드롭 원고.pdf"]);
    const path = await page.getAttribute("#fileList .file-row", "title");
    expect(path?.startsWith("/")).toBe(true);
  });

  it("an unreadable PDF gives the error toast and changes no list", async () => {
    const bad = join(dir, "broken.pdf");
    writeFileSync(bad, "this is not a PDF");
    const page = await open([[bad]]);
    await page.click("#btnAddFile");
    await toast(page, "페이지 읽기 실패: ", "error");
    expect(await cardCount(page)).toBe(0);
    expect(await page.locator("#fileList .file-row").count()).toBe(1);
  });
});

describe("page grid", () => {
  it("selects by rubber band (with and without Ctrl) and deletes the selected pages", async () => {
    const page = await open([[numberedPdf("six.pdf", 6)]]);
    await page.click("#btnAddFile");
    await waitForCards(page, 6);
    const grid = (await page.locator("#pageList").boundingBox())!;
    const first = (await page.locator('#pageList .page-card[data-index="0"]').boundingBox())!;
    const second = (await page.locator('#pageList .page-card[data-index="1"]').boundingBox())!;
    const selected = () =>
      page.$$eval("#pageList .page-card.selected", (els) => els.map((e) => Number((e as HTMLElement).dataset.index)));

    // From empty space at the bottom of the grid up to the middle of the first two cards.
    await page.mouse.move(grid.x + grid.width - 4, grid.y + grid.height - 4);
    await page.mouse.down();
    await page.mouse.move(first.x + first.width / 2, first.y + first.height / 2, { steps: 5 });
    await page.mouse.up();
    const all = await selected();
    expect(all.length).toBeGreaterThanOrEqual(2);
    expect(await page.locator(".rubber-band").count()).toBe(0);

    // A plain click selects one card; a band with Ctrl then selects exactly what it touches.
    await page.click('#pageList .page-card[data-index="5"]');
    expect(await selected()).toEqual([5]);
    await page.keyboard.down("Control");
    await page.mouse.move(grid.x + grid.width - 4, grid.y + grid.height - 4);
    await page.mouse.down();
    await page.mouse.move(second.x + 2, second.y + second.height / 2, { steps: 5 });
    await page.mouse.up();
    await page.keyboard.up("Control");
    const band = await selected();
    expect(band).not.toContain(0);
    expect(band).toContain(1);

    await page.focus("#pageList");
    await page.keyboard.press("Delete");
    expect(await cardCount(page)).toBe(6 - band.length);
    expect(await selected()).toEqual([]);
  });

  it("drags pages onto slots, swaps slots and drops onto the preview area", async () => {
    const page = await open([[numberedPdf("nine.pdf", 9)]]);
    await page.click("#btnAddFile");
    await waitForCards(page, 9);

    await page.dragAndDrop('#pageList .page-card[data-index="1"]', '.set-card[data-set="0"] .slot-spine');
    expect(await slots(page, 0)).toEqual([null, 2, null]);

    // Three selected pages onto the spine of set 1: spine, front, then the back of a new set 2.
    await page.click('#pageList .page-card[data-index="3"]');
    await page.click('#pageList .page-card[data-index="4"]', { modifiers: ["Control"] });
    await page.click('#pageList .page-card[data-index="5"]', { modifiers: ["Control"] });
    await page.dragAndDrop('#pageList .page-card[data-index="4"]', '.set-card[data-set="0"] .slot-spine');
    expect(await slots(page, 0)).toEqual([null, 4, 5]);
    expect(await slots(page, 1)).toEqual([6, null, null]);

    // A slot moved onto another swaps them with their angles (moves across
    // sets are the same rule; here both slots are on screen).
    await page.click('.set-card[data-set="0"] .rotate-cell.rotate-front .rotate-btn');
    await page.dragAndDrop('.set-card[data-set="0"] .slot-front', '.set-card[data-set="0"] .slot-back');
    expect(await slots(page, 0)).toEqual([5, 4, null]);
    expect(await page.locator('.set-card[data-set="0"] .rotate-cell:not([hidden]) .rotate-btn').allTextContents()).toEqual([
      "↻ 270°", "↻ 0°", "↻ 0°",
    ]);
    await page.dragAndDrop('.set-card[data-set="0"] .slot-spine', '.set-card[data-set="0"] .slot-front');
    expect(await slots(page, 0)).toEqual([5, null, 4]);

    // Outside any slot: the first empty front, back or spine.
    await page.dragAndDrop('#pageList .page-card[data-index="8"]', "#previewArea", {
      targetPosition: { x: 5, y: 5 },
    });
    expect(await slots(page, 0)).toEqual([5, 9, 4]);
  });
});

describe("sets", () => {
  it("turns page counts into thickness and applies the page list's count", async () => {
    const page = await open([[numberedPdf("thirty.pdf", 30)]]);
    await page.fill("#setPageCount0", "200");
    expect(await page.inputValue("#setThickness0")).toBe("9.4");
    await page.selectOption("#selDefaultPrintSide", "single");
    expect(await page.inputValue("#setThickness0")).toBe("18.8");
    await page.selectOption("#selDefaultPrintSide", "double");

    await page.click("#btnApplyPageCount");
    await toast(page, "책두께를 계산할 페이지 목록이 없습니다.", "info");
    await page.click("#btnAddFile");
    await waitForCards(page, 30);
    await page.click("#btnApplyPageCount");
    await toast(page, "세트 1: 30페이지 · 미색모조 80g · 양면 기준 1.4 mm를 적용했습니다.", "success");
    expect(await page.inputValue("#setThickness0")).toBe("1.4");
    // The set keeps its own basis now: the toolbar paper no longer changes it.
    await page.selectOption("#selDefaultPaper", "b100");
    expect(await page.inputValue("#setThickness0")).toBe("1.4");
  });

  it("rotates slots and all faces or spines with their toasts", async () => {
    const page = await open([[numberedPdf("nine.pdf", 9)]]);
    await page.click("#btnRotateAllFaces");
    await toast(page, "회전할 앞면 또는 뒷면 페이지가 없습니다", "info");
    await page.click("#btnAddFile");
    await waitForCards(page, 9);
    await page.click("#btnMoveAll");
    await page.click("#btnRotateAllFaces");
    await toast(page, "모든 세트의 앞면은 반시계, 뒷면은 시계 방향으로 6개를 90° 회전했습니다", "success");
    await page.click("#btnRotateAllSpines");
    await toast(page, "모든 세트의 세네카 3개를 90° 회전했습니다", "success");
    const angles = () => page.locator('.set-card[data-set="0"] .rotate-cell:not([hidden]) .rotate-btn').allTextContents();
    expect(await angles()).toEqual(["↻ 90°", "↻ 90°", "↻ 270°"]);
    await page.click('.set-card[data-set="0"] .rotate-front .rotate-btn');
    await page.click('.set-card[data-set="0"] .rotate-back .rotate-btn');
    expect(await angles()).toEqual(["↻ 180°", "↻ 90°", "↻ 180°"]);
    await page.waitForSelector('.set-card[data-set="0"] .sheet-canvas[data-paint="drawn"]', { timeout: 20000 });
  });

  it("draws the sets near the view, others when scrolled to, and frees the pixels of sets far away", async () => {
    const page = await open([[numberedPdf("ten-sets.pdf", 30)]]);
    // The sheets whose pictures were asked for.
    const sheetsAsked = new Set<string>();
    page.on("request", (r) => {
      const u = new URL(r.url());
      if (u.pathname.endsWith("/page-image") && u.searchParams.get("w") !== "120") {
        sheetsAsked.add(u.searchParams.get("path") ?? "");
      }
    });
    const sheetOf = (set: number) => page.getAttribute(`.set-card[data-set="${set}"] .sheet-canvas`, "data-sheet");
    await page.click("#btnAddFile");
    await waitForCards(page, 30);
    await page.click("#btnMoveAll");
    const drawn = (set: number) =>
      page.waitForFunction(
        (i) => !!document.querySelector(`.set-card[data-set="${i}"] .sheet-canvas[data-paint="drawn"]`),
        set,
        { timeout: 20000 },
      );
    // One set fills the preview's height: the first is drawn, those several
    // screens further down are not asked for.
    await drawn(0);
    expect(sheetsAsked.size).toBeLessThanOrEqual(3);

    // A card far away is not laid out until it comes near, yet it stands
    // where and as large as it will be when laid out, and its picture takes
    // its box's size at twice the pixels.
    const place = () =>
      page.evaluate(() => {
        const area = document.getElementById("previewArea")!;
        const card = document.querySelector<HTMLElement>('.set-card[data-set="9"]')!;
        const r = card.getBoundingClientRect();
        return { top: r.top - area.getBoundingClientRect().top + area.scrollTop, height: r.height, scroll: area.scrollHeight };
      });
    const far = await place();
    await page.evaluate(() => document.querySelector('.set-card[data-set="9"]')!.scrollIntoView({ block: "start" }));
    await drawn(9);
    const near = await place();
    expect(near.top).toBeCloseTo(far.top, 0);
    expect(near.height).toBeCloseTo(far.height, 0);
    expect(near.scroll).toBe(far.scroll);
    const [w, h, cw, ch] = await page.$eval('.set-card[data-set="9"] .slot-row', (row) => {
      const canvas = row.querySelector("canvas")!;
      return [row.clientWidth, row.clientHeight, canvas.width, canvas.height];
    });
    expect(cw).toBe(Math.round(w * 2));
    expect(ch).toBe(Math.round(h * 2));
    expect(sheetsAsked.has((await sheetOf(9)) ?? "")).toBe(true);
    // The first set, now far above, has given back its picture's pixels.
    await page.waitForFunction(() => {
      const c = document.querySelector<HTMLCanvasElement>('.set-card[data-set="0"] .sheet-canvas');
      return !!c && c.width === 0 && !c.dataset.paint;
    });
    await page.evaluate(() => document.querySelector('.set-card[data-set="0"]')!.scrollIntoView({ block: "start" }));
    await drawn(0);
  });

  it("sizes a fresh 10 mm set in a 600 px wide preview as its 442 x 309 mm sheet", async () => {
    const page = await open([]);
    // Give the slot row exactly 600 px: the area's padding and the card's sides come on top.
    await page.evaluate(() => {
      const area = document.getElementById("previewArea")!;
      const card = area.querySelector<HTMLElement>(".set-card")!;
      const a = getComputedStyle(area);
      const c = getComputedStyle(card);
      const sides = (s: CSSStyleDeclaration, k: string) =>
        parseFloat(s.getPropertyValue(`${k}-left`)) + parseFloat(s.getPropertyValue(`${k}-right`));
      const extra = sides(a, "padding") + sides(c, "padding") + parseFloat(c.borderLeftWidth) + parseFloat(c.borderRightWidth);
      area.style.flex = "none";
      area.style.width = `${600 + extra}px`;
      area.style.height = "1200px";
    });
    await page.waitForFunction(() => {
      const w = document.querySelector<HTMLElement>(".set-card .slot-row")?.getBoundingClientRect().width ?? 0;
      return Math.abs(w - 600) < 1;
    });
    // Two empty A4 faces and a 10 mm spine with crop marks: 442 x 309 mm.
    await page.waitForSelector('.set-card .sheet-canvas[data-paint="drawn"]', { timeout: 20000 });
    const widths = await page.$$eval(".set-card .slot:not([hidden])", (els) => els.map((e) => e.getBoundingClientRect().width));
    expect(widths[0]).toBeCloseTo((210 * 600) / 442, 0);
    expect(widths[2]).toBeCloseTo((210 * 600) / 442, 0);
    expect(widths[1]).toBeCloseTo((10 * 600) / 442, 0);
    const height = await page.$eval(".set-card .slot-row", (e) => e.getBoundingClientRect().height);
    expect(height).toBeCloseTo((600 * 309) / 442, 0);
  });
});
