// The update check in the page against a small update server in the test
// (the direct server, chosen with QUARVEL_UPDATE_URL): the silent check shows
// the update button, the menu check and the button ask in the page's own
// dialog (never the web view's box), the download shows its progress on the
// disabled button and runs once however often it is clicked, and an archive
// whose checksum does not match is refused with the error toast and never
// handed over.
import { createHash } from "node:crypto";
import { chmodSync, existsSync, writeFileSync } from "node:fs";
import { createServer, type ServerResponse, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Host } from "./harness";
import { useBrowserSession } from "./session";

const session = useBrowserSession();
let server: Server;
let host: Host;
let page: Page;
let dir: string;
const requests: string[] = [];
const nativeDialogs: string[] = [];
const archive = Buffer.alloc(200_000, "PK\u0003\u0004 not the reported archive ");
// The download sends its first half and then waits for the test.
let held: ServerResponse | null = null;
const downloadPath = "/api/Ostrel%20Quarvel/download/version/9.9.9";

beforeAll(async () => {
  dir = session.tempDir("quarvel-update-");
  server = createServer((req, res) => {
    requests.push(`${req.method} ${req.url}`);
    if (req.method === "POST" && req.url === "/api/Ostrel%20Quarvel/check-update") {
      res.setHeader("Content-Type", "application/json");
      res.end(
        JSON.stringify({
          success: true,
          needsUpdate: true,
          latestVersion: "9.9.9",
          updateInfo: {
            checksum: createHash("sha256").update("the real archive").digest("hex"),
            fileSize: archive.length,
          },
        }),
      );
    } else if (req.url === downloadPath) {
      res.setHeader("Content-Length", String(archive.length));
      res.write(archive.subarray(0, archive.length / 2));
      held = res;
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
  host = await session.fileHost({ env: { QUARVEL_UPDATE_URL: `http://127.0.0.1:${port}/`, OSTREL_UPDATER: updater } });
  page = await (await session.fileContext({ viewport: { width: 1400, height: 950 } })).newPage();
  page.on("dialog", (d) => {
    nativeDialogs.push(d.message());
    void d.dismiss();
  });
  await page.goto(host.url);
  await page.waitForSelector("body:not(.starting)");
});

// The test's own update server; the session closes the browser and the host.
afterAll(async () => {
  held?.destroy();
  server?.closeAllConnections();
  await new Promise((ok) => server?.close(ok));
});

const downloads = () => requests.filter((r) => r === `GET ${downloadPath}`).length;

describe("update check", () => {
  it("shows the update button after the silent check, first at the right end of the menu bar", async () => {
    const button = page.locator("#menubarRight > #btnUpdateAvailable:first-child");
    await button.waitFor();
    expect(await button.textContent()).toBe("⬆ v9.9.9 업데이트");
  });

  it("asks in the page's dialog; declining keeps the button and downloads nothing", async () => {
    await page.keyboard.press("F5");
    await page.locator(".toast.info", { hasText: "업데이트 확인 중..." }).first().waitFor();
    const dialog = page.locator("#modalQuestion:not(.hidden)");
    await dialog.waitFor();
    expect(await page.locator("#questionText").innerText()).toBe("새 버전 9.9.9이 있습니다.\n업데이트하시겠습니까?");
    await page.click("#btnQuestionNo");
    await page.locator("#modalQuestion.hidden").waitFor({ state: "attached" });

    // The button asks too, and Escape declines.
    await page.click("#btnUpdateAvailable");
    await dialog.waitFor();
    await page.keyboard.press("Escape");
    await page.locator("#modalQuestion.hidden").waitFor({ state: "attached" });
    expect(await page.locator("#btnUpdateAvailable").count()).toBe(1);
    expect(downloads()).toBe(0);
    expect(nativeDialogs).toEqual([]);
  });

  it("downloads once with its progress on the disabled button, then refuses a mismatching archive", async () => {
    await page.click("#btnUpdateAvailable");
    await page.click("#modalQuestion:not(.hidden) #btnQuestionYes");
    const button = page.locator("#btnUpdateAvailable");
    await page.locator("#btnUpdateAvailable:disabled", { hasText: "다운로드 중 50%" }).waitFor();
    await button.click({ force: true });
    await page.keyboard.press("F5");
    await page.locator(".toast.info", { hasText: "업데이트를 내려받고 있습니다." }).first().waitFor();
    expect(downloads()).toBe(1);
    expect(await page.locator("#modalQuestion.hidden").count()).toBe(1);
    // A second start while one runs is refused as busy, and says so to the page.
    const second = await page.evaluate(async () => {
      const token = new URLSearchParams(window.location.search).get("token") ?? "";
      const r = await fetch("rpc/DownloadAndStartUpdate", {
        method: "POST",
        headers: { "Content-Type": "application/json", "X-Quarvel-Token": token },
        body: "[]",
      });
      return r.json();
    });
    expect(second).toEqual({ ok: false, error: "업데이트를 이미 진행하고 있습니다", kind: "busy" });
    expect(downloads()).toBe(1);

    held!.end(archive.subarray(archive.length / 2));
    held = null;
    await page
      .locator(".toast.error", { hasText: "업데이트 실패: 파일 검증 실패 (checksum mismatch)" })
      .first()
      .waitFor({ timeout: 20_000 });
    await page.locator("#btnUpdateAvailable:enabled", { hasText: "⬆ v9.9.9 업데이트" }).waitFor();
    expect(downloads()).toBe(1);
    expect(existsSync(join(dir, "updater-ran"))).toBe(false);
    expect(existsSync(join(host.dir, "Ostrel Quarvel-update-9.9.9.zip"))).toBe(false);
    expect(nativeDialogs).toEqual([]);
  });
});
