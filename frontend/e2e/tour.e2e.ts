// The guided tour in a real browser against the browser host: it opens by
// itself on the first launch, steps with its buttons and the arrow keys,
// closes with Escape, and puts the user's own sets back exactly.
//
// The narration requests are held (answered only when the step is left), so
// that a step waits for its narration and never moves on by itself while a
// test looks at it.
import type { Page, Route } from "playwright-core";
import { describe, expect, it } from "vitest";
import { readingTimeMs } from "../src/tour/reading_time";
import { TOUR_STEPS } from "../src/tour/steps";
import { useBrowserSession } from "./session";

const session = useBrowserSession();

/** Opens the page; narration requests are held until the next one arrives. */
async function open(setup: { firstLaunch?: boolean; narration?: "0" | "1" } = {}): Promise<{ page: Page; speech: string[] }> {
  const host = await session.host({ firstLaunch: setup.firstLaunch });
  const page = await session.page({ width: 1280, height: 860 });
  if (setup.narration) {
    await page.addInitScript((v) => window.localStorage.setItem("quarvel_usage_tour_tts", v), setup.narration);
  }
  const speech: string[] = [];
  let held: Route | null = null;
  await page.route("**/rpc/SynthesizeTourSpeech", async (route) => {
    speech.push(JSON.parse(route.request().postData() ?? "[]")[0]);
    const before = held;
    held = route;
    await before?.abort().catch(() => {});
  });
  await page.goto(host.url);
  await page.waitForSelector("body[data-state=ready]", { timeout: 20_000 });
  return { page, speech };
}

const step = (page: Page) => page.getAttribute("#tourCard", "data-step").then(Number);
const title = (page: Page) => page.textContent("#tourTitle");
const tourShown = (page: Page) => page.isVisible("#tourCard");

async function waitForStep(page: Page, n: number): Promise<void> {
  await page.waitForSelector(`#tourCard[data-step="${n}"]`, { timeout: 10_000 });
}

async function startFromMenu(page: Page): Promise<void> {
  await page.focus("#menuHelpMenu .menu-title");
  await page.click("#menuUsageTour");
  await waitForStep(page, 0);
}

/** What the preview shows of the sets: page counts, thicknesses, filled slots, angles and the selection. */
function previewSets(page: Page) {
  return page.evaluate(() =>
    [...document.querySelectorAll<HTMLElement>("#previewArea .set-card")].map((card) => ({
      selected: card.classList.contains("selected"),
      pages: card.querySelector<HTMLInputElement>(".set-page-count")!.value,
      thickness: card.querySelector<HTMLInputElement>(".set-thickness")!.value,
      paper: card.querySelector(".paper-chip")!.textContent,
      angles: [...card.querySelectorAll(".rotate-btn")].map((b) => b.textContent),
    })),
  );
}

describe("guided tour", () => {
  it("opens by itself on a first launch, steps with buttons and arrows, and Escape closes it", async () => {
    const { page, speech } = await open({ firstLaunch: true });
    await waitForStep(page, 0);
    expect(await title(page)).toBe("화면에서 따라하기");
    expect(await page.textContent("#tourBadge")).toBe("기본 사용");
    expect(await page.isDisabled("#btnTourPrev")).toBe(true);
    expect(await page.textContent("#btnTourVoice")).toBe("음성 끄기");
    await expect.poll(() => speech[0]).toBe("기본 사용 방법을 화면에서 보여 드립니다. 이전, 다음으로 원하는 단계로 바로 이동할 수 있습니다.");
    expect(await page.evaluate(() => document.body.classList.contains("tour-open"))).toBe(true);

    await page.click("#btnTourNext");
    await waitForStep(page, 1);
    expect(await title(page)).toBe("원고 PDF 추가");
    expect(await page.textContent("#tourBadge")).toBe("1 / 17");
    await page.keyboard.press("ArrowRight");
    await waitForStep(page, 2);
    expect(await title(page)).toBe("파일 선택");
    // The file ghost of step 2 is drawn, selected, over the file list.
    await page.waitForSelector(".tour-file.selected");
    expect(await page.textContent(".tour-file .tour-file-name")).toBe("표지_원고.pdf");
    await page.keyboard.press("ArrowLeft");
    await waitForStep(page, 1);
    await page.click("#btnTourPrev");
    await waitForStep(page, 0);
    await page.keyboard.press("ArrowLeft"); // nothing before step 0
    expect(await step(page)).toBe(0);

    // Escape closes the tour before any dialog, and the ghosts go with it.
    await page.evaluate(() => document.getElementById("modalCropMark")!.classList.remove("hidden"));
    await page.keyboard.press("Escape");
    await page.waitForSelector("#tourCard", { state: "hidden" });
    expect(await page.isVisible("#modalCropMark")).toBe(true);
    expect(await page.locator(".tour-ghost").count()).toBe(0);
    expect(await page.evaluate(() => document.body.classList.contains("tour-open"))).toBe(false);
  });

  it("does not open by itself on later launches; the last step does not go on", async () => {
    const { page } = await open();
    // The first-launch check has been answered once the host was asked.
    await page.waitForFunction(() => performance.getEntriesByType("resource").some((e) => e.name.includes("HasLaunchedBefore")));
    expect(await tourShown(page)).toBe(false);
    await startFromMenu(page);
    for (let i = 1; i <= 18; i++) {
      await page.keyboard.press("ArrowRight");
      await waitForStep(page, i);
    }
    expect(await title(page)).toBe("이제 직접 만들어 보세요");
    expect(await page.isDisabled("#btnTourNext")).toBe(true);
    await page.keyboard.press("ArrowRight");
    expect(await step(page)).toBe(18);
    await page.click("#btnTourClose");
    expect(await tourShown(page)).toBe(false);
  });

  it("shows the demonstration sets on step 15 and puts the user's own sets back on closing and going back", async () => {
    const { page } = await open();
    // The user's own sets: two sets, page counts, a typed thickness, a turned front, the second selected.
    await page.click("#btnAddPreviewSet");
    await expect.poll(() => page.locator(".set-card").count()).toBe(2);
    await page.fill("#setPageCount0", "120");
    await page.press("#setPageCount0", "Enter");
    await page.fill("#setPageCount1", "300");
    await page.press("#setPageCount1", "Enter");
    await page.fill("#setThickness1", "7.5");
    await page.press("#setThickness1", "Enter");
    await page.click('.set-card[data-set="0"] .rotate-front .rotate-btn');
    await page.click('.set-card[data-set="1"] .set-header');
    const before = await previewSets(page);
    expect(before.map((s) => [s.pages, s.thickness, s.selected])).toEqual([
      ["120", "5.6", false],
      ["300", "7.5", true],
    ]);

    await startFromMenu(page);
    for (let i = 1; i <= 15; i++) {
      await page.keyboard.press("ArrowRight");
      await waitForStep(page, i);
    }
    // Step 15 confirms the demonstration: three sets of 100, 200 and 250 pages.
    await expect
      .poll(async () => (await previewSets(page)).map((s) => [s.pages, s.thickness]), { timeout: 10_000 })
      .toEqual([
        ["100", "4.7"],
        ["200", "9.4"],
        ["250", "11.8"],
      ]);
    expect(await page.isVisible("#modalSettings")).toBe(false);
    await page.keyboard.press("Escape");
    await page.waitForSelector("#tourCard", { state: "hidden" });
    expect(await previewSets(page)).toEqual(before);

    // Going back from step 15 to step 13 puts them back as well.
    await startFromMenu(page);
    for (let i = 1; i <= 15; i++) {
      await page.click("#btnTourNext");
      await waitForStep(page, i);
    }
    await expect.poll(async () => (await previewSets(page)).length, { timeout: 10_000 }).toBe(3);
    await page.keyboard.press("ArrowLeft");
    await waitForStep(page, 14);
    await page.keyboard.press("ArrowLeft");
    await waitForStep(page, 13);
    await expect.poll(() => previewSets(page)).toEqual(before);
    expect(await page.isVisible("#modalSettings")).toBe(false);
    await page.click("#btnTourClose");
    expect(await previewSets(page)).toEqual(before);
  });

  it("with the narration stored off, reads nothing and keeps each card for its reading time", async () => {
    const { page, speech } = await open({ narration: "0" });
    await page.addInitScript(() => {
      const seen: [number, number][] = [];
      (window as unknown as { stepTimes: [number, number][] }).stepTimes = seen;
      new MutationObserver(() => {
        const n = Number(document.getElementById("tourCard")?.dataset.step);
        if (!seen.length || seen[seen.length - 1][0] !== n) seen.push([n, performance.now()]);
      }).observe(document, { subtree: true, attributes: true, attributeFilter: ["data-step"] });
    });
    await page.reload();
    await page.waitForSelector("body[data-state=ready]", { timeout: 20_000 });
    await startFromMenu(page);
    expect(await page.textContent("#btnTourVoice")).toBe("음성 켜기");
    expect(await page.getAttribute("#btnTourVoice", "aria-pressed")).toBe("false");
    await page.waitForSelector('#tourCard[data-step="3"]', { timeout: 30_000 });
    expect(speech).toEqual([]);
    const times = await page.evaluate(() => (window as unknown as { stepTimes: [number, number][] }).stepTimes);
    for (const n of [1, 2]) {
      const at = times.find(([s]) => s === n)![1];
      const next = times.find(([s]) => s === n + 1)![1];
      expect(next - at).toBeGreaterThanOrEqual(readingTimeMs(TOUR_STEPS[n].text) - 50);
    }
    // Turning it on stores "1".
    await page.click("#btnTourVoice");
    expect(await page.textContent("#btnTourVoice")).toBe("음성 끄기");
    expect(await page.evaluate(() => window.localStorage.getItem("quarvel_usage_tour_tts"))).toBe("1");
    await page.click("#btnTourClose");
  });
});
