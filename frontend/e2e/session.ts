// A test file's browser session: one headless Chromium for the file, and the
// hosts, pages and folders its tests open, all closed or removed after each
// test (folders after the file). Also the PDF of front pages the cover tests
// start from.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Browser, BrowserContext, BrowserContextOptions, Locator, Page } from "playwright-core";
import { afterAll, afterEach, beforeAll, expect } from "vitest";
import { launchChromium, startHost, type Host, type HostSetup } from "./harness";

export interface Session {
  /** The file's browser (there once the file's tests start). */
  readonly browser: Browser;
  /** A browser host, stopped after the test. */
  host(setup?: HostSetup): Promise<Host>;
  /** A page, closed after the test. */
  page(viewport?: { width: number; height: number }): Promise<Page>;
  /** A page showing the host's interface, out of its starting state. */
  openInterface(host: Host): Promise<Page>;
  /** A new folder, removed after the file's tests. */
  tempDir(prefix: string): string;
  /** A browser host for all of the file's tests, stopped after the last. */
  fileHost(setup?: HostSetup): Promise<Host>;
  /** A browser context for all of the file's tests (its pages share local storage), closed after the last. */
  fileContext(options?: BrowserContextOptions): Promise<BrowserContext>;
}

/** Registers the session's set-up and clean-up hooks; call once at a test file's top level. */
export function useBrowserSession(): Session {
  let browser: Browser | undefined;
  const hosts: Host[] = [];
  const pages: Page[] = [];
  const dirs: string[] = [];
  const fileHosts: Host[] = [];
  const fileContexts: BrowserContext[] = [];

  beforeAll(async () => {
    browser = await launchChromium();
  });
  afterEach(async () => {
    for (const p of pages.splice(0)) await p.close();
    for (const h of hosts.splice(0)) await h.stop();
  });
  afterAll(async () => {
    for (const c of fileContexts.splice(0)) await c.close();
    for (const h of fileHosts.splice(0)) await h.stop();
    await browser?.close();
    for (const d of dirs.splice(0)) rmSync(d, { recursive: true, force: true });
  });

  const session: Session = {
    get browser() {
      if (!browser) throw new Error("the browser starts with the file's tests");
      return browser;
    },
    async host(setup = {}) {
      const host = await startHost(setup);
      hosts.push(host);
      return host;
    },
    async page(viewport) {
      const page = await session.browser.newPage(viewport ? { viewport } : {});
      pages.push(page);
      return page;
    },
    async openInterface(host) {
      const page = await session.page({ width: 1400, height: 950 });
      await page.goto(host.url);
      await page.waitForSelector("body:not(.starting)");
      return page;
    },
    tempDir(prefix) {
      const dir = mkdtempSync(join(tmpdir(), prefix));
      dirs.push(dir);
      return dir;
    },
    async fileHost(setup = {}) {
      const host = await startHost(setup);
      fileHosts.push(host);
      return host;
    },
    async fileContext(options = {}) {
      const context = await session.browser.newContext(options);
      fileContexts.push(context);
      return context;
    },
  };
  return session;
}

/**
 * A PDF of A4 pages printed by Chromium, each with a Korean title near the
 * top (where the front text is read) and, when given, an organization near
 * the bottom.
 */
export async function makeFrontsPdf(
  browser: Browser,
  path: string,
  titles: string[],
  organization?: string,
): Promise<void> {
  const page = await browser.newPage();
  const org = organization ? `<div class="o">${organization}</div>` : "";
  const body = titles.map((t) => `<div class="pg"><div class="t">${t}</div>${org}</div>`).join("");
  await page.setContent(
    `<style>@page{size:210mm 297mm;margin:0} body{margin:0;font-family:NanumGothic,sans-serif}
     .pg{width:210mm;height:297mm;position:relative;page-break-after:always}
     .t{position:absolute;top:40mm;left:20mm;font-size:30pt} .o{position:absolute;top:260mm;left:20mm;font-size:16pt}</style>${body}`,
  );
  await page.pdf({ path, width: "210mm", height: "297mm" });
  await page.close();
}

/**
 * Waits for `done` after a cover was asked for. Spines typeset on books of
 * less than about 13.6 mm carry their text closer than 1.5 mm to the folds,
 * and preflight says so first: when its dialog shows, every finding must be
 * that note, and the cover goes on with "계속".
 */
export async function pastFoldNotes(page: Page, done: Locator, timeout = 120000): Promise<void> {
  const preflight = page.locator("#modalPreflight");
  await Promise.race([done.waitFor({ timeout }), preflight.waitFor({ state: "visible", timeout })]);
  if (!(await preflight.isVisible())) return;
  // What opened the dialog is the fold warning; notices (the colour spaces
  // each slot uses) may stand beside it.
  const items = page.locator("#preflightList li");
  const findings = await items.allTextContents();
  const kinds = await items.evaluateAll((els) => els.map((e) => (e as HTMLElement).dataset.kind ?? ""));
  expect(kinds).toContain("spineTextFold");
  findings.forEach((f, i) => {
    if (kinds[i] === "colourSpaces") expect(f).toMatch(/세트 \d+ [^:]+: 사용한 색 공간: /);
    else expect(f).toMatch(/세트 \d+ 책등: 책등 글자가 접는 선에서 [\d.]+ mm 떨어져 있습니다/);
  });
  await page.click("#btnPreflightContinue");
  await done.waitFor({ timeout });
}
