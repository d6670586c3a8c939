// The update check in the page against a small update server in the test
// (the direct server, chosen with QUARVEL_UPDATE_URL): the silent check shows
// the update button, the menu check asks first, and an archive whose checksum
// does not match is refused with the error toast and never handed over.
import { createHash } from "node:crypto";
import { chmodSync, existsSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchChromium, startHost, type Host } from "./harness";

let browser: Browser;
let server: Server;
let host: Host;
let page: Page;
let dir: string;
const requests: string[] = [];
const archive = Buffer.from("PK\u0003\u0004 not the reported archive");

beforeAll(async () => {
  dir = mkdtempSync(join(tmpdir(), "quarvel-update-"));
  server = createServer((req, res) => {
    requests.push(`${req.method} ${req.url}`);
    if (req.method === "POST" && req.url === "/api/Ostrel%20Quarvel/check-update") {
      res.setHeader("Content-Type", "application/json");
      res.end(
        JSON.stringify({
          success: true,
          needsUpdate: true,
          latestVersion: "9.9.9",
          updateInfo: { checksum: createHash("sha256").update("the real archive").digest("hex") },
        }),
      );
    } else if (req.url === "/api/Ostrel%20Quarvel/download/version/9.9.9") {
      res.end(archive);
    } else {
      res.statusCode = 404;
      res.end();
    }
  });
  await new Promise<void>((ok) => server.listen(0, "127.0.0.1", ok));
  const { port } = server.address() as AddressInfo;
  // An updater that would leave a mark if it were ever started.
  const updater = join(dir, "updater.sh");
  writeFileSync(updater, `#!/bin/sh\ntouch "${join(dir, "updater-ran")}"\n`);
  chmodSync(updater, 0o755);
  browser = await launchChromium();
  host = await startHost({ env: { QUARVEL_UPDATE_URL: `http://127.0.0.1:${port}/`, OSTREL_UPDATER: updater } });
  page = await browser.newPage({ viewport: { width: 1400, height: 950 } });
  await page.goto(host.url);
  await page.waitForSelector("body:not(.starting)");
});

afterAll(async () => {
  await browser?.close();
  await host?.stop();
  await new Promise((ok) => server?.close(ok));
  rmSync(dir, { recursive: true, force: true });
});

describe("update check", () => {
  it("shows the update button after the silent check, first at the right end of the menu bar", async () => {
    const button = page.locator("#menubarRight > #btnUpdateAvailable:first-child");
    await button.waitFor();
    expect(await button.textContent()).toBe("⬆ v9.9.9 업데이트");
  });

  it("asks before installing; declining keeps the button and downloads nothing", async () => {
    const asked: string[] = [];
    page.once("dialog", (d) => {
      asked.push(d.message());
      void d.dismiss();
    });
    await page.keyboard.press("F5");
    await page.locator(".toast.info", { hasText: "업데이트 확인 중..." }).first().waitFor();
    await expect.poll(() => asked).toEqual(["새 버전 9.9.9이 있습니다.\n업데이트하시겠습니까?"]);
    expect(await page.locator("#btnUpdateAvailable").count()).toBe(1);
    expect(requests.some((r) => r.startsWith("GET /api/Ostrel%20Quarvel/download"))).toBe(false);
  });

  it("refuses an archive whose checksum differs and starts nothing", async () => {
    await page.click("#btnUpdateAvailable");
    await page
      .locator(".toast.error", { hasText: "업데이트 실패: 파일 검증 실패 (checksum mismatch)" })
      .first()
      .waitFor({ timeout: 20_000 });
    expect(requests).toContain("GET /api/Ostrel%20Quarvel/download/version/9.9.9");
    expect(existsSync(join(dir, "updater-ran"))).toBe(false);
    expect(existsSync(join(host.dir, "Ostrel Quarvel-update-9.9.9.zip"))).toBe(false);
  });
});
