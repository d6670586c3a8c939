// "표지 만들기" through the browser host, click to file, against the command
// line making the very request the page sent. Run by hand (README.md here):
//
//   node bench/cover/browser.mjs --source PDF [--quarvel build/quarvel] [--rounds 5]
//
// The source (best one of bench/cover/window.py's "book" sources, made with
// 3 x SETS pages) is added through the scripted file dialog, every page is
// placed three to a set ("#btnMoveAll": front, spine, back; whole pages as
// spines, wider than their thickness), and then, ROUNDS times in turn:
//   window  click on "표지 만들기", the pre-print check's dialog, "계속", until
//           the toast names the written file; the time to the dialog and the
//           time from "계속" to the file are given too
//   cli     `quarvel call MakeCoverQuiet -` with the request the page sent
// and prints medians, the paired ratio window / cli, and the backend's
// resident memory at the end (and its peak).

import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { startBrowserHost, stopBrowserHost } from "../browser_host.mjs";

const root = resolve(new URL("../..", import.meta.url).pathname);
const require = createRequire(join(root, "frontend/package.json"));
const { chromium } = require("playwright-core");

const args = Object.fromEntries(
  process.argv.slice(2).reduce((acc, a, i, all) => (a.startsWith("--") ? [...acc, [a.slice(2), all[i + 1]]] : acc), []),
);
if (!args.source) {
  console.error("usage: node bench/cover/browser.mjs --source PDF [--quarvel build/quarvel] [--rounds 5]");
  process.exit(2);
}
const source = resolve(args.source);
const bin = resolve(args.quarvel ?? join(root, "build/quarvel"));
const rounds = Number(args.rounds ?? 5);
const pages = Number(execFileSync("pdfinfo", [source], { encoding: "utf8" }).match(/^Pages:\s+(\d+)/m)?.[1] ?? 0);
const sets = Math.floor(pages / 3);
const work = mkdtempSync(join(tmpdir(), "quarvel-cover-bench-"));
// A home of this run's own, launched before (no guided tour), whose update
// check asks a closed local port.
const env = {
  ...process.env,
  TMPDIR: work,
  HOME: work,
  XDG_CACHE_HOME: join(work, "cache"),
  XDG_CONFIG_HOME: join(work, "config"),
  XDG_DATA_HOME: join(work, "data"),
  XDG_STATE_HOME: join(work, "state"),
  QUARVEL_COMBINER_PORT: "0",
  QUARVEL_UPDATE_URL: "http://127.0.0.1:1",
};
mkdirSync(join(work, "state", "quarvel"), { recursive: true });
writeFileSync(join(work, "state", "quarvel", "quarvel_launched"), "Quarvel\n");

const dialogs = join(work, "dialogs.json");
writeFileSync(dialogs, JSON.stringify([[source]]));
const { host, url } = await startBrowserHost(bin, dialogs, env);

function median(xs) {
  const s = [...xs].sort((a, b) => a - b);
  const m = Math.floor(s.length / 2);
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
}

function hostMemoryMB() {
  const status = readFileSync(`/proc/${host.pid}/status`, "utf8");
  const mb = (key) => Number(status.match(new RegExp(`${key}:\\s+(\\d+)`))?.[1] ?? 0) / 1024;
  return { rss: mb("VmRSS"), peak: mb("VmHWM") };
}

/** The command line with the request the page sent; wall seconds. */
function commandLine(request) {
  const start = process.hrtime.bigint();
  const out = execFileSync(bin, ["call", "MakeCoverQuiet", "-"], { input: request, env, encoding: "utf8", maxBuffer: 1 << 24 });
  const secs = Number(process.hrtime.bigint() - start) / 1e9;
  rmSync(JSON.parse(out), { force: true });
  return secs;
}

const browser = await chromium.launch({
  executablePath: "/usr/lib/chromium/chromium",
  args: ["--no-sandbox", "--disable-gpu", "--disable-background-networking", "--disable-component-update", "--disable-sync", "--no-first-run"],
});
try {
  const page = await browser.newPage({ viewport: { width: 1400, height: 900 } });
  page.on("pageerror", (e) => console.error("page error:", e.message));
  let request = null;
  page.on("request", (r) => {
    if (r.method() === "POST" && /\/rpc\/MakeCover$/.test(new URL(r.url()).pathname)) request = r.postData();
  });
  await page.goto(url);
  await page.waitForSelector("body:not(.starting)");
  await page.click("#btnAddFile");
  await page.waitForFunction((n) => document.querySelectorAll("#pageList .page-card").length === n, pages, {
    timeout: 300000,
    polling: 100,
  });
  await page.click("#btnMoveAll", { noWaitAfter: true, timeout: 300000 });
  await page.waitForFunction((n) => document.querySelectorAll(".set-card").length === n, sets, {
    timeout: 300000,
    polling: 100,
  });

  const rows = [];
  for (let round = 0; round <= rounds; round++) {
    const t0 = Date.now();
    await page.click("#btnMakeCover");
    await page.locator("#modalPreflight").waitFor({ state: "visible", timeout: 600000 });
    const dialog = Date.now() - t0;
    const answered = page.waitForResponse((r) => /\/rpc\/MakeCover$/.test(new URL(r.url()).pathname), { timeout: 600000 });
    const t1 = Date.now();
    await page.click("#btnPreflightContinue");
    const answer = await (await answered).text();
    const file = answer.match(/"((?:[^"\\]|\\.)*\.pdf)"/)?.[1] ?? "";
    if (!file) throw new Error(`no cover made: ${answer.slice(0, 300)}`);
    // The file is there once the toast names it.
    await page.locator(".toast", { hasText: file }).last().waitFor({ timeout: 600000 });
    const done = Date.now();
    if (!request) throw new Error("the page sent no MakeCover request");
    if (existsSync(file)) rmSync(file, { force: true });
    const cli = commandLine(request);
    // The first round warms the page cache and the page; it is not counted.
    if (round > 0) rows.push({ click: (done - t0) / 1000, dialog: dialog / 1000, after: (done - t1) / 1000, cli });
  }

  const items = JSON.parse(request)[0].coverPages;
  const sized = items.filter((i) => i.widthMM > 0 && i.heightMM > 0).length;
  console.log(`source: ${pages} pages; ${sets} sets; request items ${items.length}, ${sized} with page sizes`);
  console.log(`medians of ${rows.length} rounds in turn (s):`);
  console.log(`  click to file (window):        ${median(rows.map((r) => r.click)).toFixed(2)}`);
  console.log(`    click to pre-print dialog:   ${median(rows.map((r) => r.dialog)).toFixed(2)}`);
  console.log(`    "계속" to file:              ${median(rows.map((r) => r.after)).toFixed(2)}`);
  console.log(`  command line, same request:    ${median(rows.map((r) => r.cli)).toFixed(2)}`);
  const ratios = rows.map((r) => r.click / r.cli);
  console.log(`paired ratio window / command line: ${median(ratios).toFixed(2)}x (runs ${ratios.map((r) => r.toFixed(2)).join(", ")})`);
  const mem = hostMemoryMB();
  console.log(`backend resident memory at the end: ${mem.rss.toFixed(0)} MB (peak ${mem.peak.toFixed(0)} MB)`);
  if (args["save-request"]) writeFileSync(args["save-request"], request);
} finally {
  await browser.close();
  await stopBrowserHost(host);
  rmSync(work, { recursive: true, force: true });
}
