// The combiner program's hand-over over real HTTP: a client in the test plays
// the combiner and posts to the browser host's bridge; the page turns the
// saved PDF into cover sets and the answer comes back to the client.
import { execFileSync } from "node:child_process";
import { request } from "node:http";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { freePort, launchChromium, startHost, type Host } from "./harness";

const maker = resolve(__dirname, "../../bench/thumbnails/make_pdf.mjs");

let browser: Browser;
let dir: string;
let host: Host;
let port: number;
let page: Page;

interface Reply {
  status: number;
  body: string;
}

/** One request to the bridge as the combiner sends it (no Origin header). */
function send(method: string, body: string, headers: Record<string, string> = {}): Promise<Reply> {
  return new Promise((ok, fail) => {
    const req = request(
      { host: "127.0.0.1", port, path: "/apply", method, headers: { "Content-Type": "application/json", ...headers } },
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

const apply = (filePath: string, groupSize: number) =>
  send("POST", JSON.stringify({ filePath, groupSize, requestId: "from-test" }));
const setCount = (p: Page) => p.locator("#previewArea .set-card").count();

beforeAll(async () => {
  dir = mkdtempSync(join(tmpdir(), "quarvel-combiner-"));
  browser = await launchChromium();
  port = await freePort();
  host = await startHost({ combinerPort: port });
  page = await browser.newPage({ viewport: { width: 1400, height: 950 } });
  await page.goto(host.url);
  await page.waitForSelector("body:not(.starting)");
});

afterAll(async () => {
  await browser?.close();
  await host?.stop();
  rmSync(dir, { recursive: true, force: true });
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
});
