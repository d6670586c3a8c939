// "템플릿 만들기" in the browser host: the sets' sheets as a template beside
// the first source or where the user saves it, of the cover's very page
// sizes, with the panel labels as text; a job without pages asks the trim.
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { makeFrontsPdf, useBrowserSession } from "./session";

function pageSizes(path: string): string[] {
  const info = execFileSync("pdfinfo", ["-f", "1", "-l", "9999", path], { encoding: "utf8" });
  return [...info.matchAll(/Page\s+\d+ size:\s+([\d.]+ x [\d.]+) pts/g)].map((m) => m[1]);
}

function text(path: string): string {
  return execFileSync("pdftotext", ["-raw", path, "-"], { encoding: "utf8" }).replace(/\s+/g, " ");
}

async function chooseMenu(page: Page, id: string): Promise<void> {
  await page.hover("#menuFile .menu-title");
  await page.click(`#${id}`);
}

/** The text of the toast that answers `pattern`. */
async function toastText(page: Page, pattern: RegExp): Promise<string> {
  const toast = page.locator(".toast").filter({ hasText: pattern }).last();
  await toast.waitFor({ timeout: 120000 });
  return (await toast.textContent()) ?? "";
}

const session = useBrowserSession();

describe("making templates from the window", () => {
  it("gives each set's cover sheet with its labels", async () => {
    const dir = session.tempDir("quarvel-e2e-template-");
    const source = join(dir, "two.pdf");
    await makeFrontsPdf(session.browser, source, ["가", "나"], "한국출판연구소");
    const host = await session.host({ dialogs: [[source], join(dir, "for designer")] });
    const page = await session.openInterface(host);
    await page.click("#btnAddFile");
    await page.waitForFunction(() => document.querySelectorAll("#pageList .page-card").length === 2, null, { timeout: 20000 });
    await page.click("#btnMoveAll");
    await expect.poll(() => page.locator(".set-card").count()).toBeGreaterThan(0);

    await chooseMenu(page, "menuMakeTemplate");
    await page.locator("#modalTemplate").waitFor({ state: "visible" });
    expect(await page.isVisible("#txtTemplateTrimW")).toBe(false);
    await page.click("#btnTemplateMake");
    const made = (await toastText(page, /템플릿을 만들었습니다/)).replace(/^.*만들었습니다: /, "");
    expect(made.startsWith(join(dir, "two_"))).toBe(true);
    expect(made).toContain("_템플릿");
    // The cover of the same sets, past the preflight's findings when it has any.
    await page.click("#btnMakeCover");
    const preflight = page.locator("#modalPreflight");
    const coverToast = page.locator(".toast").filter({ hasText: /_표지.*\.pdf$/ }).last();
    const first = await Promise.race([
      preflight.waitFor({ state: "visible", timeout: 120000 }).then(() => "preflight", () => "none"),
      coverToast.waitFor({ timeout: 120000 }).then(() => "cover", () => "none"),
    ]);
    if (first === "preflight") await page.click("#btnPreflightContinue");
    const cover = await toastText(page, /_표지.*\.pdf$/);
    expect(pageSizes(made)).toEqual(pageSizes(cover));
    expect(text(made)).toMatch(/앞표지 \d+(\.\d)? × \d+(\.\d)? mm/);
    expect(text(made)).toMatch(/책등 \d+(\.\d)? mm/);

    // Saved where the save dialog says.
    await chooseMenu(page, "menuMakeTemplate");
    await page.click("#btnTemplateSaveAs");
    const chosen = join(dir, "for designer.pdf");
    expect(await toastText(page, /for designer/)).toBe(`템플릿을 만들었습니다: ${chosen}`);
    expect(pageSizes(chosen)).toEqual(pageSizes(cover));
  }, 180000);

  it("asks the trim of a job without pages", async () => {
    const desktop = session.tempDir("quarvel-e2e-template-desk-");
    const host = await session.host({ env: { XDG_DESKTOP_DIR: desktop } });
    const page = await session.openInterface(host);
    await chooseMenu(page, "menuMakeTemplate");
    await page.locator("#modalTemplate").waitFor({ state: "visible" });
    await page.fill("#txtTemplateTrimW", "152");
    await page.fill("#txtTemplateTrimH", "225");
    await page.click("#btnTemplateMake");
    const made = (await toastText(page, /템플릿을 만들었습니다/)).replace(/^.*만들었습니다: /, "");
    expect(made.startsWith(desktop)).toBe(true);
    expect(text(made)).toContain("앞표지 152 × 225 mm");
  }, 120000);
});
