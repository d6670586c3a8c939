// A cover of 999 sets in the browser host: "표지 만들기" shows the progress
// dialog, the backend's stages move it, and its cancel stops the cover with
// nothing written beside the source.
import { execFileSync } from "node:child_process";
import { readdirSync } from "node:fs";
import { join, resolve } from "node:path";
import { describe, expect, it } from "vitest";
import { useBrowserSession } from "./session";

const SETS = 999;
const BACKEND_STAGE = /원본 파일 확인|책등 준비|세트 구성|표지 파일 저장/;

const session = useBrowserSession();

describe("the progress of a cover", () => {
  it("shows the dialog at once, follows the backend and cancels a 999-set cover leaving no file", async () => {
    const dir = session.tempDir("quarvel-e2e-progress-");
    const source = join(dir, "big.pdf");
    execFileSync("/usr/bin/python3", [resolve(__dirname, "big_source.py"), source, String(SETS)]);
    const host = await session.host({ dialogs: [[source]] });
    const page = await session.openInterface(host);
    await page.click("#btnAddFile");
    await page.waitForFunction((n) => document.querySelectorAll("#pageList .page-card").length === n, 3 * SETS, { timeout: 120000 });
    await page.click("#btnMoveAll");
    await page.waitForFunction((n) => document.querySelectorAll(".set-card").length === n, SETS, { timeout: 120000 });

    const dialog = page.locator("#modalPrintProgress");
    const message = page.locator("#printProgressMessage");
    const button = page.locator("#btnMakeCover");
    await button.click();
    await dialog.waitFor({ state: "visible", timeout: 5000 });
    expect(await button.isDisabled()).toBe(true);
    expect(await page.locator("#btnPrintProgressCancel").isEnabled()).toBe(true);

    // The check before the cover may ask first; then the backend's stages show.
    const preflight = page.locator("#modalPreflight");
    await Promise.race([
      preflight.waitFor({ state: "visible", timeout: 180000 }),
      page.waitForFunction((re) => new RegExp(re).test(document.getElementById("printProgressMessage")!.textContent ?? ""), BACKEND_STAGE.source, { timeout: 180000 }),
    ]);
    if (await preflight.isVisible()) {
      await page.click("#btnPreflightContinue");
      await dialog.waitFor({ state: "visible", timeout: 5000 });
    }
    await expect.poll(() => message.textContent(), { timeout: 180000, interval: 20 }).toMatch(BACKEND_STAGE);
    await page.click("#btnPrintProgressCancel");

    await page.locator(".toast", { hasText: "표지 만들기를 취소했습니다" }).waitFor({ timeout: 30000 });
    await dialog.waitFor({ state: "hidden", timeout: 5000 });
    await expect.poll(() => button.isEnabled(), { timeout: 5000 }).toBe(true);
    // Neither the cover nor its hidden partial file is left beside the source.
    expect(readdirSync(dir)).toEqual(["big.pdf"]);
    expect(await page.locator(".toast.error").count()).toBe(0);
  }, 600000);
});
