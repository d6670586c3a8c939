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

/**
 * How much of the element lies inside the scrolling preview area, as a part
 * of what could be shown there (1 = all of it, or the area's full height
 * for an element taller than the area).
 */
function shownInPreview(page: Page, selector: string): Promise<number> {
  return page.evaluate((sel) => {
    const el = document.querySelector(sel);
    const area = document.getElementById("previewArea");
    if (!el || !area) return -1;
    const r = el.getBoundingClientRect();
    const a = area.getBoundingClientRect();
    const h = Math.max(0, Math.min(r.bottom, a.bottom) - Math.max(r.top, a.top));
    const could = Math.min(r.height, area.clientHeight);
    return could ? h / could : 0;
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
      await expect.poll(() => shownInPreview(page, last), { timeout: 5000 }).toBeGreaterThan(0.8);
    }
    // The first card has left the view: the preview did scroll.
    expect(await shownInPreview(page, '.set-card[data-set="0"]')).toBeLessThan(1);
  }, 60000);

  it("keeps the set card's thickness row and all it holds inside the card at 1024 x 768", async () => {
    const page = await openAt(1024, 768);
    await page.waitForSelector('.set-card[data-set="0"] .thickness-row');
    const outside = await page.evaluate(() => {
      const card = document.querySelector('.set-card[data-set="0"]')!;
      const row = card.querySelector(".thickness-row")!;
      const c = card.getBoundingClientRect();
      const r = row.getBoundingClientRect();
      const out: string[] = [];
      if (r.left < c.left - 0.5 || r.right > c.right + 0.5) out.push(`row ${r.left}..${r.right} in card ${c.left}..${c.right}`);
      for (const child of row.children) {
        const b = child.getBoundingClientRect();
        if (!b.width) continue;
        if (b.left < r.left - 0.5 || b.right > r.right + 0.5 || b.top < r.top - 0.5 || b.bottom > r.bottom + 0.5) {
          out.push(`${child.className || child.tagName} ${b.left}..${b.right} x ${b.top}..${b.bottom}`);
        }
      }
      // Every field is wide enough for the numbers typed into it.
      for (const input of row.querySelectorAll("input")) if (input.scrollWidth > input.clientWidth + 1) out.push(`${input.id} clipped`);
      return out;
    });
    expect(outside).toEqual([]);
  }, 60000);
});

/** What lies on top at the middle of the element: the id of its closest overlay or dialog. */
function topmostAt(page: Page, selector: string): Promise<string> {
  return page.evaluate((sel) => {
    const r = document.querySelector(sel)!.getBoundingClientRect();
    const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
    return hit?.closest(".modal-overlay, iframe")?.id ?? hit?.tagName ?? "";
  }, selector);
}

describe("help window", () => {
  it("closes with Escape after a click inside the help page", async () => {
    const page = await openAt(1024, 768);
    await page.keyboard.press("F1");
    await page.waitForSelector("#modalHelp:not(.hidden)");
    const frame = page.frameLocator("#helpFrame");
    await frame.locator("#make-cover h2").click();
    expect(await page.evaluate(() => document.activeElement?.id)).toBe("helpFrame");
    await page.keyboard.press("Escape");
    await page.waitForSelector("#modalHelp.hidden", { state: "attached" });
  }, 60000);

  it("opens above the bulk dialog with F1 from it, and Escape closes help first", async () => {
    const page = await openAt(1024, 768);
    await page.click("#btnOpenSettings");
    await page.waitForSelector("#modalSettings:not(.hidden)");
    await page.focus("#txtSettingsSetAddCount");
    await page.keyboard.press("F1");
    await page.waitForSelector("#modalHelp:not(.hidden)");
    expect(await topmostAt(page, "#btnHelpOk")).toBe("modalHelp");
    await page.keyboard.press("Escape");
    await page.waitForSelector("#modalHelp.hidden", { state: "attached" });
    expect(await page.isVisible("#modalSettings")).toBe(true);
  }, 60000);

  it("leaves the help menu closed when help, opened from it, closes", async () => {
    const page = await openAt(1024, 768);
    await page.hover("#menuHelpMenu .menu-title");
    await page.click("#menuHelp");
    await page.waitForSelector("#modalHelp:not(.hidden)");
    // Closed with the keyboard: the pointer stays where the item was.
    await page.keyboard.press("Escape");
    await page.waitForSelector("#modalHelp.hidden", { state: "attached" });
    expect(await page.getAttribute("#menuHelpMenu", "class")).not.toMatch(/\bopen\b/);
    expect(await page.locator("#menuHelpMenu .menu-list").isVisible()).toBe(false);
  }, 60000);
});

/** The page at `width` x `height` with the narration on and held: a step never moves on by itself. */
async function tourPage(width: number, height: number): Promise<Page> {
  const host = await session.host();
  const page = await session.page({ width, height });
  await page.addInitScript(() => window.localStorage.setItem("quarvel_usage_tour_tts", "1"));
  await page.route("**/rpc/SynthesizeTourSpeech", () => {}); // never answered
  await page.goto(host.url);
  await page.waitForSelector("body[data-state=ready]", { timeout: 20_000 });
  return page;
}

async function tourTo(page: Page, step: number): Promise<void> {
  await page.focus("#menuHelpMenu .menu-title");
  await page.click("#menuUsageTour");
  await page.waitForSelector('#tourCard[data-step="0"]');
  for (let i = 1; i <= step; i++) {
    await page.keyboard.press("ArrowRight");
    await page.waitForSelector(`#tourCard[data-step="${i}"]`);
  }
}

interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

function boxOf(page: Page, selector: string): Promise<Box | null> {
  return page.evaluate((sel) => {
    const el = document.querySelector(sel);
    if (!el) return null;
    const r = el.getBoundingClientRect();
    return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
  }, selector);
}

const insideWindow = (b: Box | null, w: number, h: number) => !!b && b.left >= 0 && b.top >= 0 && b.right <= w && b.bottom <= h;
const overlap = (a: Box | null, b: Box | null) =>
  !!a && !!b && a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;

describe("tour at small windows", () => {
  it("keeps step 11's paper list and its card inside a 1024 x 600 window, the card off the list", async () => {
    const page = await tourPage(1024, 600);
    await tourTo(page, 11);
    await page.waitForSelector(".tour-fake-list");
    await expect.poll(async () => {
      const list = await boxOf(page, ".tour-fake-list");
      const card = await boxOf(page, "#tourCard");
      return [insideWindow(list, 1024, 600), insideWindow(card, 1024, 600), overlap(list, card)];
    }).toEqual([true, true, false]);
  }, 60000);

  it.each([
    [1024, 600],
    [1280, 800],
  ])("leaves the rows being filled on step 14 uncovered and fits step 15 at %i x %i", async (width, height) => {
    const page = await tourPage(width, height);
    await tourTo(page, 14);
    await page.waitForSelector("#modalSettings:not(.hidden)");
    await page.waitForFunction(() => document.querySelectorAll("#setPaperRows .bulk-row").length >= 3, null, { timeout: 20_000 });
    await expect.poll(async () => {
      const card = await boxOf(page, "#tourCard");
      const rows = await page.evaluate(() => {
        const boxes = [...document.querySelectorAll("#setPaperRows .bulk-row")].map((r) => r.getBoundingClientRect()).filter((b) => b.width > 1 && b.height > 1);
        return { left: Math.min(...boxes.map((b) => b.left)), top: Math.min(...boxes.map((b) => b.top)), right: Math.max(...boxes.map((b) => b.right)), bottom: Math.max(...boxes.map((b) => b.bottom)) };
      });
      return [insideWindow(card, width, height), overlap(card, rows)];
    }).toEqual([true, false]);

    await page.keyboard.press("ArrowRight");
    await page.waitForSelector('#tourCard[data-step="15"]');
    await expect.poll(async () => {
      const card = await boxOf(page, "#tourCard");
      const next = await boxOf(page, "#btnTourNext");
      return [insideWindow(card, width, height), insideWindow(next, width, height)];
    }).toEqual([true, true]);
  }, 60000);

  it("scrolls a step's target into the preview", async () => {
    const page = await tourPage(1024, 600);
    for (let n = 2; n <= 4; n++) {
      await page.click("#btnAddPreviewSet");
      await expect.poll(() => page.locator(".set-card").count()).toBe(n);
    }
    // The preview put at its end, where it stays.
    await expect
      .poll(() =>
        page.evaluate(() => {
          const area = document.getElementById("previewArea")!;
          area.scrollTo({ top: area.scrollHeight, behavior: "instant" });
          return area.scrollTop > 100 && area.scrollTop + area.clientHeight >= area.scrollHeight - 1;
        }),
      )
      .toBe(true);
    // The first set has left the view.
    expect(await shownInPreview(page, '.set-card[data-set="0"]')).toBeLessThan(0.5);
    await tourTo(page, 13); // the first set's thickness row
    await expect.poll(async () => {
      const row = await boxOf(page, '.set-card[data-set="0"] .thickness-row');
      const area = await boxOf(page, "#previewArea");
      return !!row && !!area && row.top >= area.top && row.bottom <= area.bottom;
    }).toBe(true);
    await page.click("#btnTourClose");
  }, 60000);
});
