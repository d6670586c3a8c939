// Faults a user meets at small windows: a set added with "＋" comes into
// view, and the parts that must fit at 1024 px stay inside their boxes.
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { useBrowserSession } from "./session";

const session = useBrowserSession();

async function openAt(width: number, height: number): Promise<Page> {
  const host = await session.host();
  const page = await session.page({ width, height });
  await page.goto(host.url);
  await page.waitForSelector("body:not(.starting)");
  return page;
}

/** How much of the element lies inside the scrolling preview area (1 = all of it). */
function shownInPreview(page: Page, selector: string): Promise<number> {
  return page.evaluate((sel) => {
    const el = document.querySelector(sel);
    const area = document.getElementById("previewArea");
    if (!el || !area) return -1;
    const r = el.getBoundingClientRect();
    const a = area.getBoundingClientRect();
    const h = Math.max(0, Math.min(r.bottom, a.bottom) - Math.max(r.top, a.top));
    return r.height ? h / r.height : 0;
  }, selector);
}

describe("small windows", () => {
  it.each([
    [1024, 600],
    [1024, 768],
  ])("shows each set added with ＋ at %i x %i", async (width, height) => {
    const page = await openAt(width, height);
    for (let n = 2; n <= 5; n++) {
      await page.click("#btnAddPreviewSet");
      await expect.poll(() => page.locator(".set-card").count()).toBe(n);
      const last = `.set-card[data-set="${n - 1}"]`;
      await expect.poll(() => shownInPreview(page, last), { timeout: 5000 }).toBeGreaterThan(0.95);
    }
    // The first card has left the view: the preview did scroll.
    expect(await shownInPreview(page, '.set-card[data-set="0"]')).toBeLessThan(1);
  }, 60000);
});
