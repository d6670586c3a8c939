// The combiner program's hand-over over real HTTP: a client in the test plays
// the combiner and posts to the browser host's bridge; the page turns the
// saved PDF into cover sets and the answer comes back to the client.
import { execFileSync } from "node:child_process";
import { request } from "node:http";
import { writeFileSync } from "node:fs";
import { join, resolve } from "node:path";
import type { Page } from "playwright-core";
import { beforeAll, describe, expect, it } from "vitest";
import { freePort, type Host } from "./harness";
import { useBrowserSession } from "./session";
// @ts-expect-error: a plain JavaScript module of the benchmark
import { makePdf } from "../../bench/thumbnails/make_pdf.mjs";

const maker = resolve(__dirname, "../../bench/thumbnails/make_pdf.mjs");

const session = useBrowserSession();
let dir: string;
let host: Host;
let port: number;
let page: Page;

interface Reply {
  status: number;
  body: string;
}

/** One request to the bridge as the combiner sends it (no Origin header). */
function send(method: string, body: string, headers: Record<string, string> = {}, to = port): Promise<Reply> {
  return new Promise((ok, fail) => {
    const req = request(
      { host: "127.0.0.1", port: to, path: "/apply", method, headers: { "Content-Type": "application/json", ...headers } },
      (res) => {
        let text = "";
        res.setEncoding("utf8");
        res.on("data", (d) => (text += d));
        res.on("end", () => ok({ status: res.statusCode ?? 0, body: text }));
      },
    );
    req.on("error", fail);
    req.end(body);
  });
}

const apply = (filePath: string, groupSize: number, to = port) =>
  send("POST", JSON.stringify({ filePath, groupSize, requestId: "from-test" }), {}, to);
const setCount = (p: Page) => p.locator("#previewArea .set-card").count();

beforeAll(async () => {
  dir = session.tempDir("quarvel-combiner-");
  port = await freePort();
  host = await session.fileHost({ combinerPort: port });
  page = await (await session.fileContext({ viewport: { width: 1400, height: 950 } })).newPage();
  await page.goto(host.url);
  await page.waitForSelector("body:not(.starting)");
});

describe("combiner hand-over", () => {
  it("turns a 30-page saved PDF into 10 sets (3p), then 15 (2p), answering 200 each time", async () => {
    const merged = join(dir, "merged.pdf");
    execFileSync(process.execPath, [maker, merged, "30"]);

    const three = await apply(merged, 3);
    expect(three).toEqual({ status: 200, body: '{"accepted":true}' });
    // The answer comes only after the page has made the sets.
    expect(await setCount(page)).toBe(10);
    expect(await page.locator("#fileList .file-row").count()).toBe(1);
    await page.locator(".toast.success", { hasText: "Ostrel PDF 저장 결과를 3p 세트 방식으로 적용했습니다." }).waitFor();

    const two = await apply(merged, 2);
    expect(two.status).toBe(200);
    expect(await setCount(page)).toBe(15);
    expect(await page.locator("#fileList .file-row").count()).toBe(1);
  });

  it("answers a file the page cannot read with 402 and keeps the sets", async () => {
    const broken = join(dir, "broken.pdf");
    writeFileSync(broken, "not a pdf at all");
    const before = await setCount(page);
    const r = await apply(broken, 3);
    expect(r).toEqual({ status: 402, body: "Ostrel PDF 저장 파일의 페이지를 불러오지 못했습니다.\n" });
    expect(await setCount(page)).toBe(before);
    await page.locator(".toast.error", { hasText: "Ostrel PDF 적용 실패" }).first().waitFor();
  });

  it("refuses what the combiner never sends without reaching the page", async () => {
    const merged = join(dir, "merged.pdf");
    const before = await setCount(page);
    expect(await apply(merged, 4)).toEqual({ status: 400, body: "적용 방식은 2p 또는 3p여야 합니다\n" });
    expect((await send("GET", "")).status).toBe(405);
    const forged = await send("POST", JSON.stringify({ filePath: merged, groupSize: 3 }), {
      Origin: "http://evil.example",
    });
    expect(forged.status).toBe(403);
    expect(await setCount(page)).toBe(before);
  });

  it("shows a file saved again under its path with its new pages: new picture addresses, new pictures", async () => {
    const merged = join(dir, "resaved.pdf");
    writeFileSync(merged, makePdf({ pages: 3 }));
    expect((await apply(merged, 3)).status).toBe(200);
    const thumb = page.locator("#pageList .page-card img[data-thumb=drawn]").first();
    await thumb.waitFor();
    const first = await thumb.evaluate((img: HTMLImageElement) => ({ src: img.src, height: img.naturalHeight }));

    // The combiner overwrites its file with pages of another shape.
    writeFileSync(merged, makePdf({ pages: 6, width: 841.89, height: 595.276 }));
    expect((await apply(merged, 3)).status).toBe(200);
    await page.waitForFunction(
      (old) => {
        const img = document.querySelector<HTMLImageElement>("#pageList .page-card img[data-thumb=drawn]");
        return !!img && img.src !== old && img.complete;
      },
      first.src,
    );
    const second = await thumb.evaluate((img: HTMLImageElement) => ({ src: img.src, height: img.naturalHeight }));
    expect(new URL(second.src).searchParams.get("v")).not.toBe(new URL(first.src).searchParams.get("v"));
    expect(second.height).toBeLessThan(first.height);
    expect(await page.locator("#pageList .page-card").count()).toBe(6);
    expect(await setCount(page)).toBe(2);
  });

  it("lists BOOK.pdf beside book.pdf as two files", async () => {
    const lower = join(dir, "book.pdf");
    const upper = join(dir, "BOOK.pdf");
    writeFileSync(lower, makePdf({ pages: 3 }));
    writeFileSync(upper, makePdf({ pages: 6 }));
    expect((await apply(lower, 3)).status).toBe(200);
    expect((await apply(upper, 3)).status).toBe(200);
    const names = await page.locator("#fileList .file-row").allTextContents();
    expect(names.filter((n) => n.includes("book.pdf"))).toHaveLength(1);
    expect(names.filter((n) => n.includes("BOOK.pdf"))).toHaveLength(1);
    expect(await setCount(page)).toBe(2);
    expect(await page.locator("#pageList .page-card").count()).toBe(6);
  });

  it("ends the bulk dialog for a hand-over, whose sets its edits can no longer undo", async () => {
    const merged = join(dir, "during-bulk.pdf");
    writeFileSync(merged, makePdf({ pages: 12 }));
    await page.locator("#btnOpenSettings").click();
    const count = page.locator('[aria-label="세트 1 페이지 수"]');
    await count.fill("300");
    expect((await apply(merged, 3)).status).toBe(200);
    expect(await page.locator("#modalSettings").isHidden()).toBe(true);
    await page.locator(".toast.info", { hasText: "세트 일괄 설정 창을 닫았습니다" }).waitFor();
    expect(await setCount(page)).toBe(4);
    // Escape, the dialog's own way out, finds nothing left to close or apply.
    await page.keyboard.press("Escape");
    expect(await setCount(page)).toBe(4);
  });
});

describe("combiner hand-over while the page starts", () => {
  it("holds a hand-over sent right after start until the page takes it; of two pages one applies it", async () => {
    const early = join(dir, "early.pdf");
    writeFileSync(early, makePdf({ pages: 6 }));
    const bridge = await freePort();
    const fresh = await session.host({ combinerPort: bridge });
    const tabs: Page[] = [];
    // 0.1 s after the host is up, before any page has loaded.
    await new Promise((done) => setTimeout(done, 100));
    const reply = apply(early, 3, bridge);
    for (let i = 0; i < 2; i++) {
      const tab = await session.page({ width: 1400, height: 950 });
      await tab.goto(fresh.url);
      tabs.push(tab);
    }
    expect(await reply).toEqual({ status: 200, body: '{"accepted":true}' });
    const listed = await Promise.all(tabs.map((t) => t.locator("#fileList .file-row").count()));
    expect(listed.sort()).toEqual([0, 1]);

    // With both pages ready, a later hand-over too reaches exactly one.
    const later = join(dir, "later.pdf");
    writeFileSync(later, makePdf({ pages: 3 }));
    await Promise.all(tabs.map((t) => t.waitForSelector("body:not(.starting)")));
    expect((await apply(later, 3, bridge)).status).toBe(200);
    const rows = await Promise.all(tabs.map((t) => t.locator("#fileList .file-row", { hasText: "later.pdf" }).count()));
    expect(rows.sort()).toEqual([0, 1]);
  });
});
