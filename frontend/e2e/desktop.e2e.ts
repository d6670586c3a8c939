// The program as a desktop user meets it, against the browser host: work
// kept from one run to the next (and a file gone in between), preferences
// kept though each run is a new origin, the menu bar and a dialog by the
// keyboard alone with the accessibility tree, and the dark colour scheme.
import { existsSync, mkdirSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { makeFrontsPdf, useBrowserSession } from "./session";

const session = useBrowserSession();

const activeId = (page: Page) => page.evaluate(() => document.activeElement?.id ?? "");
const toastTexts = (page: Page) => page.$$eval(".toast", (els) => els.map((e) => e.textContent ?? ""));
const fileNames = (page: Page) => page.$$eval("#fileList .file-name", (els) => els.map((e) => e.textContent ?? ""));
const filledSlots = (page: Page) =>
  page.$$eval(".set-card", (cards) => cards.map((c) => c.querySelectorAll("[data-page]").length));

describe("work kept between runs", () => {
  it("a run closed with two sets reopens with them; a file gone meanwhile is told and left out", async () => {
    const dir = session.tempDir("quarvel-e2e-desktop-");
    const source = join(dir, "원고.pdf");
    await makeFrontsPdf(session.browser, source, ["하나", "둘", "셋"]);
    // The state and configuration folders outlive each host.
    const env = { XDG_STATE_HOME: join(dir, "state"), XDG_CONFIG_HOME: join(dir, "config") };
    // Not a first launch: the guided tour stays away.
    mkdirSync(join(dir, "state", "quarvel"), { recursive: true });
    writeFileSync(join(dir, "state", "quarvel", "quarvel_launched"), "Quarvel\n");

    const first = await session.host({ dialogs: [[source]], env });
    const page = await session.openInterface(first);
    await page.click("#btnAddFile");
    await page.waitForFunction(() => document.querySelectorAll("#pageList .page-card").length === 3);
    await page.click("#btnMoveAll");
    await page.click("#btnAddPreviewSet");
    await expect.poll(() => page.locator(".set-card").count()).toBe(2);
    const stored = page.waitForResponse((r) => r.url().endsWith("/rpc/StorePreference"));
    await page.selectOption("#selDefaultPaper", "b80");
    const slotsBefore = await filledSlots(page);
    expect(slotsBefore[0]).toBeGreaterThan(0);
    // The work is kept by itself a moment after the change.
    await page.waitForRequest((r) => r.url().endsWith("/rpc/KeepWork") && r.postData()!.includes("원고.pdf"));
    await expect.poll(() => existsSync(join(dir, "state", "quarvel", "work.qrvx"))).toBe(true);
    await stored;
    await first.stop();

    const second = await session.host({ env });
    const again = await session.openInterface(second);
    await expect.poll(() => toastTexts(again)).toContain("이전 작업을 불러왔습니다");
    expect(await again.locator(".set-card").count()).toBe(2);
    expect(await filledSlots(again)).toEqual(slotsBefore);
    expect(await fileNames(again)).toEqual(["원고.pdf"]);
    // A new origin, and still the toolbar default chosen in the first run.
    expect(await again.inputValue("#selDefaultPaper")).toBe("b80");
    // A second tab of the same run starts from its own state.
    const tab = await session.openInterface(second);
    expect(await tab.locator(".set-card").count()).toBe(1);
    expect(await toastTexts(tab)).not.toContain("이전 작업을 불러왔습니다");
    await second.stop();

    rmSync(source);
    const third = await session.host({ env });
    const last = await session.openInterface(third);
    await expect.poll(() => toastTexts(last)).toContain("이전 작업을 불러왔습니다");
    const texts = await toastTexts(last);
    expect(texts.some((t) => t.includes("파일을 찾을 수 없습니다") && t.includes("원고.pdf"))).toBe(true);
    expect(await fileNames(last)).toEqual([]);
    expect(await last.locator(".set-card").count()).toBe(2);
    expect(await filledSlots(last)).toEqual([0, 0]);
  });

  it("새 작업 and 전체 초기화 over sets no document holds ask first", async () => {
    const host = await session.host();
    const page = await session.openInterface(host);
    await page.click("#btnAddPreviewSet");
    await expect.poll(() => page.locator(".set-card").count()).toBe(2);

    await page.click("#btnClearAll");
    await page.waitForSelector("#modalQuestion:not(.hidden)");
    expect(await page.textContent("#questionTitle")).toBe("전체 초기화");
    expect(await page.textContent("#questionText")).toContain("저장하지 않은 세트가 있습니다");
    await page.click("#btnQuestionNo");
    expect(await page.locator(".set-card").count()).toBe(2);

    await page.keyboard.press("Control+n");
    await page.waitForSelector("#modalQuestion:not(.hidden)");
    expect(await page.textContent("#questionTitle")).toBe("새 작업");
    await page.click("#btnQuestionYes");
    await expect.poll(() => page.locator(".set-card").count()).toBe(1);
    // A fresh start is emptied without a question.
    await page.click("#btnClearAll");
    expect(await page.isVisible("#modalQuestion")).toBe(false);
  });
});

describe("the keyboard alone", () => {
  it("F10, arrows and Enter open 설정 and run an item; Tab stays in its dialog; Escape gives focus back", async () => {
    const host = await session.host();
    const page = await session.openInterface(host);
    await page.focus("#txtBleed");

    await page.keyboard.press("F10");
    expect(await activeId(page)).toBe("menuFileTitle");
    await page.keyboard.press("ArrowRight");
    expect(await activeId(page)).toBe("menuSettingsTitle");
    expect(await page.isVisible("#menuCropMarkSettings")).toBe(true);
    const tree = await page.locator("#menubarMenus").ariaSnapshot();
    expect(tree).toContain('- menubar "메뉴"');
    expect(tree).toContain('- menuitem "파일"');
    expect(tree).toContain('- menuitem "설정" [expanded]');
    expect(tree).toMatch(/- menu "설정":\s*\n\s*- menuitem "세트 일괄 설정"/);

    await page.keyboard.press("ArrowDown");
    expect(await activeId(page)).toBe("menuSetBulkSettings");
    await page.keyboard.press("ArrowDown");
    expect(await activeId(page)).toBe("menuCropMarkSettings");
    await page.keyboard.press("Enter");
    await page.waitForSelector("#modalCropMark:not(.hidden)");
    expect(await page.isVisible("#menuCropMarkSettings")).toBe(false);
    const dialog = await page.locator("#modalCropMark").ariaSnapshot();
    expect(dialog).toContain('- dialog "재단선 설정"');

    // Round and round inside the dialog, never to the menu bar behind it.
    const seen = new Set<string>();
    for (let i = 0; i < 8; i++) {
      await page.keyboard.press(i % 3 === 2 ? "Shift+Tab" : "Tab");
      expect(await page.evaluate(() => !!document.activeElement?.closest("#modalCropMark"))).toBe(true);
      seen.add(await activeId(page));
    }
    expect(seen.size).toBeGreaterThan(2);
    await page.keyboard.press("Escape");
    await page.waitForSelector("#modalCropMark", { state: "hidden" });
    expect(await activeId(page)).toBe("txtBleed");

    // Escape inside a menu closes it and runs nothing.
    await page.keyboard.press("F10");
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("Escape");
    expect(await activeId(page)).toBe("txtBleed");
    expect(await page.getAttribute("#menuFileTitle", "aria-expanded")).toBe("false");
    expect(await page.isVisible(".modal-overlay:not(.hidden)")).toBe(false);

    // Alt pressed alone takes the menu bar as F10 does; pressed again it gives the focus back.
    await page.keyboard.press("Alt");
    expect(await activeId(page)).toBe("menuFileTitle");
    await page.keyboard.press("Alt");
    expect(await activeId(page)).toBe("txtBleed");
  });
});

describe("colour scheme", () => {
  // Relative luminance of a computed "rgb(r, g, b)".
  const luminance = (rgb: string) => {
    const [r, g, b] = (rgb.match(/\d+(\.\d+)?/g) ?? []).slice(0, 3).map(Number);
    return (0.2126 * r! + 0.7152 * g! + 0.0722 * b!) / 255;
  };

  it.each([
    ["dark", (l: number) => l < 0.2],
    ["light", (l: number) => l > 0.8],
  ] as const)("the page follows a %s scheme, the title bar with it", async (scheme, fits) => {
    const host = await session.host();
    const context = await session.browser.newContext({ colorScheme: scheme, viewport: { width: 1400, height: 950 } });
    try {
      const page = await context.newPage();
      const titleBar = page.waitForRequest((r) => r.url().endsWith("/rpc/SetTitleBarColors"));
      await page.goto(host.url);
      await page.waitForSelector("body[data-state=ready]");
      const colours = await page.evaluate(() => {
        const of = (sel: string, prop: "backgroundColor" | "color") => getComputedStyle(document.querySelector(sel)!)[prop];
        return {
          page: of("body", "backgroundColor"),
          card: of(".set-card", "backgroundColor"),
          text: of(".set-title", "color"),
          slot: of(".slot-row", "backgroundColor"),
        };
      });
      expect(fits(luminance(colours.page)), colours.page).toBe(true);
      expect(fits(luminance(colours.card)), colours.card).toBe(true);
      // Text keeps its contrast on the card; the sheet stays paper white.
      expect(Math.abs(luminance(colours.text) - luminance(colours.card))).toBeGreaterThan(0.45);
      expect(luminance(colours.slot)).toBeGreaterThan(0.95);
      // The tour's card keeps its text readable.
      await page.evaluate(() => document.getElementById("menuUsageTour")!.click());
      await page.waitForSelector(".tour-card");
      const card = await page.evaluate(() => {
        const style = getComputedStyle(document.querySelector(".tour-text")!);
        return { text: style.color, face: getComputedStyle(document.querySelector(".tour-card")!).backgroundColor };
      });
      expect(Math.abs(luminance(card.text) - luminance(card.face)), JSON.stringify(card)).toBeGreaterThan(0.45);
      const [bg] = JSON.parse((await titleBar).postData() ?? "[]") as string[];
      const n = parseInt(bg!.slice(1), 16);
      const brightness = (299 * (n >> 16) + 587 * ((n >> 8) & 255) + 114 * (n & 255)) / 1000;
      expect(scheme === "dark" ? brightness <= 140 : brightness > 140, bg).toBe(true);
    } finally {
      await context.close();
    }
  });
});
