// Thumbnail speed of the page list with a large file, in a real browser
// against the browser host. Run by hand:
//
//   node bench/thumbnails/run.mjs [--quarvel build/quarvel] [--pages 500] [--url URL] [--source PDF] [--native 1]
//
// It makes a PDF of PAGES pages, each with its own JPEG picture (about
// 330 KB a page), adds it through the scripted file dialog and reports:
//   - time from the click on "＋" (3 s after the page is ready, as when a
//     person picks the file) to the first 20 thumbnails drawn,
//   - time until every thumbnail is drawn while the list is scrolled down
//     a screen at a time (thumbnails are drawn as cards come into view),
//   - time from placing every page three to a set to the sets in view
//     drawn, and to the first 12 sets drawn with the preview scrolled a set
//     at a time,
//   - the page's JavaScript heap, the browser's total resident memory and
//     the backend's;
//   - with --native 1, poppler's own pdftoppm on the same file (one process,
//     one core) drawing the first 20 pages and all pages 120 px wide, right
//     after the browser's run, as the native reference.

import { execFileSync, spawn } from "node:child_process";
import { mkdtempSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { startBrowserHost, stopBrowserHost } from "../browser_host.mjs";
import { jpegSize, makePdf } from "./make_pdf.mjs";

const root = resolve(new URL("../..", import.meta.url).pathname);
const require = createRequire(join(root, "frontend/package.json"));
const { chromium } = require("playwright-core");

const args = Object.fromEntries(
  process.argv.slice(2).reduce((acc, a, i, all) => (a.startsWith("--") ? [...acc, [a.slice(2), all[i + 1]]] : acc), []),
);
// A given source is measured whole: as many cards as it has pages.
const pages = args.source && !args.pages ? sourcePages(resolve(args.source)) : Number(args.pages ?? 500);

function sourcePages(path) {
  const info = execFileSync("pdfinfo", [path], { encoding: "utf8" });
  return Number(info.match(/^Pages:\s+(\d+)/m)?.[1] ?? 0);
}
const work = mkdtempSync(join(tmpdir(), "quarvel-bench-"));

// One picture, embedded anew in every page; or a given PDF (--source, of
// PAGES pages, by default all of its pages), such as the cover benchmark's
// source.
let pdfPath = args.source ? resolve(args.source) : join(work, `bench${pages}.pdf`);
if (!args.source) {
  const jpegPath = join(work, "art.jpg");
  execFileSync("convert", ["-size", "1240x1754", "plasma:fractal", "-quality", "85", jpegPath]);
  const jpeg = readFileSync(jpegPath);
  writeFileSync(pdfPath, makePdf({ pages, jpeg, jpegSize: jpegSize(jpeg) }));
}
const pdfMB = statSync(pdfPath).size / 1e6;

let host = null;
let url = args.url;
if (!url) {
  const dialogs = join(work, "dialogs.json");
  writeFileSync(dialogs, JSON.stringify([[pdfPath]]));
  const bin = resolve(args.quarvel ?? join(root, "build/quarvel"));
  // A cache folder of this run's own: pictures of earlier runs do not count.
  ({ host, url } = await startBrowserHost(bin, dialogs, {
    ...process.env,
    XDG_CACHE_HOME: join(work, "cache"),
    QUARVEL_COMBINER_PORT: "0",
  }));
}

function browserMemoryMB(pid) {
  // The browser's processes below this script.
  const kids = new Map();
  for (const d of readdirSync("/proc").filter((n) => /^\d+$/.test(n))) {
    try {
      const stat = readFileSync(`/proc/${d}/stat`, "utf8");
      const ppid = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      kids.set(Number(d), ppid);
    } catch {}
  }
  const tree = new Set([pid]);
  let grew = true;
  while (grew) {
    grew = false;
    for (const [p, pp] of kids) if (!tree.has(p) && tree.has(pp)) (tree.add(p), (grew = true));
  }
  let kb = 0;
  let pssKb = 0;
  const byType = {};
  for (const p of tree) {
    // Only the browser's processes, not this script or the host.
    try {
      if (!/chrom/.test(readFileSync(`/proc/${p}/comm`, "utf8"))) continue;
    } catch {
      continue;
    }
    try {
      kb += Number(readFileSync(`/proc/${p}/status`, "utf8").match(/VmRSS:\s+(\d+)/)?.[1] ?? 0);
      const pss = Number(readFileSync(`/proc/${p}/smaps_rollup`, "utf8").match(/^Pss:\s+(\d+)/m)?.[1] ?? 0);
      pssKb += pss;
      const type = readFileSync(`/proc/${p}/cmdline`, "utf8").match(/--type=([a-z-]+)/)?.[1] ?? "browser";
      byType[type] = (byType[type] ?? 0) + pss / 1024;
    } catch {}
  }
  return { rss: kb / 1024, pss: pssKb / 1024, byType };
}

const browser = await chromium.launch({
  executablePath: "/usr/lib/chromium/chromium",
  args: ["--no-sandbox", "--disable-gpu", "--disable-background-networking", "--disable-component-update", "--disable-sync", "--no-first-run"],
});
try {
  const page = await browser.newPage({ viewport: { width: 1400, height: 900 } });
  page.on("crash", () => console.error("page crashed"));
  page.on("pageerror", (e) => console.error("page error:", e.message));
  await page.goto(url);
  await page.waitForSelector("body:not(.starting)");
  // A person takes a moment to pick the file; the PDF.js workers start meanwhile.
  await page.waitForTimeout(3000);
  // A thumbnail is drawn when its card shows the picture (an <img> from the
  // backend, or a canvas in builds that drew with PDF.js).
  const drawn = () => page.locator('#pageList [data-thumb="drawn"]').count();

  const memIdle = browserMemoryMB(process.pid);
  const t0 = Date.now();
  let rangeReads = 0;
  page.on("request", (r) => {
    if (r.url().includes("/pdf-file/bytes") || r.url().includes("/page-image")) rangeReads++;
  });
  // --trace FILE: every picture request with its start and end after the
  // click, its width and how long the host took to answer it.
  const trace = [];
  if (args.trace) {
    page.on("requestfinished", (r) => {
      if (!r.url().includes("/page-image")) return;
      const t = r.timing();
      const q = new URL(r.url()).searchParams;
      trace.push({
        page: Number(q.get("page")),
        w: Number(q.get("w")),
        start: Math.round(t.startTime - t0),
        sent: Math.round(t.requestStart),
        firstByte: Math.round(t.responseStart),
        end: Math.round(t.responseEnd),
        done: Date.now() - t0,
      });
    });
  }
  await page.click("#btnAddFile");
  await page.waitForFunction((n) => document.querySelectorAll("#pageList .page-card").length === n, pages, {
    timeout: 120000,
    polling: 20,
  });
  const listed = Date.now() - t0;
  await page.waitForFunction(
    (n) => document.querySelectorAll('#pageList [data-thumb="drawn"]').length >= n,
    Math.min(20, pages),
    { timeout: 120000, polling: 20 },
  );
  const first20 = Date.now() - t0;

  // Scroll down a screen at a time, as a reader would, then back to any card
  // that was passed before its turn, until every card has its thumbnail.
  while ((await drawn()) < pages) {
    await page.evaluate(() => {
      const g = document.getElementById("pageList");
      const waiting = document.querySelector('#pageList .thumb-frame > :not([data-thumb])');
      const atBottom = g.scrollTop + g.clientHeight >= g.scrollHeight - 2;
      if (atBottom && waiting) waiting.scrollIntoView({ block: "start" });
      else g.scrollTop += g.clientHeight;
    });
    await page.waitForTimeout(100);
    if (Date.now() - t0 > 600000) throw new Error("thumbnails not finished in 10 minutes");
  }
  const all = Date.now() - t0;
  const memThumbs = browserMemoryMB(process.pid);

  // The set previews: every page placed three to a set, then the sets in
  // view drawn (back, spine and front of each), then the first 12 sets drawn
  // while the preview is scrolled a set at a time as soon as the one shown
  // is drawn (the area shows about one set; cards far from the view need not
  // be drawn at all).
  const t1 = Date.now();
  await page.click("#btnMoveAll", { noWaitAfter: true, timeout: 120000 });
  const setDrawn = (i) => document.querySelectorAll(`.set-card[data-set="${i}"] .slot canvas[data-paint="drawn"]`).length === 3;
  await page.waitForFunction(
    () => {
      const area = document.getElementById("previewArea");
      const r = area.getBoundingClientRect();
      const shown = [...area.querySelectorAll(".set-card")].filter((c) => {
        const b = c.getBoundingClientRect();
        return b.bottom > r.top && b.top < r.bottom;
      });
      return shown.length > 0 && shown.every((c) => c.querySelectorAll('.slot canvas[data-paint="drawn"]').length === 3);
    },
    null,
    { timeout: 120000, polling: 20 },
  );
  const previewInView = Date.now() - t1;
  for (let i = 0; i < 12; i++) {
    await page.evaluate((n) => document.querySelector(`.set-card[data-set="${n}"]`)?.scrollIntoView({ block: "start" }), i);
    await page.waitForFunction(`(${setDrawn})(${i})`, null, { timeout: 120000, polling: 20 });
  }
  const preview12 = Date.now() - t1;

  const cdp = await page.context().newCDPSession(page);
  await cdp.send("HeapProfiler.collectGarbage");
  const { metrics } = await cdp.send("Performance.getMetrics").catch(() => ({ metrics: [] }));
  await cdp.send("Performance.enable");
  const m2 = (await cdp.send("Performance.getMetrics")).metrics;
  const heap = (m2.length ? m2 : metrics).find((m) => m.name === "JSHeapUsedSize")?.value ?? 0;
  const mem = browserMemoryMB(process.pid);

  console.log(`file: ${pages} pages, ${pdfMB.toFixed(0)} MB`);
  console.log(`page cards listed (GetPageInfo): ${listed} ms`);
  console.log(`first 20 thumbnails: ${first20} ms`);
  console.log(`all ${pages} thumbnails (scrolling): ${all} ms`);
  console.log(`preview sets in view drawn after placing all pages: ${previewInView} ms`);
  console.log(`preview of the first 12 sets drawn, scrolled a set at a time: ${preview12} ms`);
  console.log(`requests for the file (ranges or pictures): ${rangeReads}`);
  console.log(`page JS heap after GC: ${(heap / 1e6).toFixed(0)} MB`);
  console.log(`browser resident memory (all processes): ${mem.rss.toFixed(0)} MB`);
  // Resident pages shared by several processes (the browser's code, shared
  // memory between them) count once here, split between their users.
  console.log(`browser proportional memory (all processes, PSS): ${mem.pss.toFixed(0)} MB`);
  console.log(`browser PSS before the file is chosen: ${memIdle.pss.toFixed(0)} MB`);
  console.log(`browser PSS after all thumbnails: ${memThumbs.pss.toFixed(0)} MB`);
  const types = (m) => Object.entries(m.byType).map(([k, v]) => `${k} ${v.toFixed(0)}`).join(", ");
  console.log(`  by process, before the file / after the thumbnails / at the end (MB PSS):`);
  for (const m of [memIdle, memThumbs, mem]) console.log(`    ${types(m)}`);
  if (host) {
    const status = readFileSync(`/proc/${host.pid}/status`, "utf8");
    const mb = (key) => Number(status.match(new RegExp(`${key}:\\s+(\\d+)`))?.[1] ?? 0) / 1024;
    console.log(`backend resident memory: ${mb("VmRSS").toFixed(0)} MB (peak ${mb("VmHWM").toFixed(0)} MB)`);
  }
  if (args.native) {
    const out = join(work, "native");
    const time = (last) => {
      const start = Date.now();
      execFileSync("pdftoppm", ["-f", "1", "-l", String(last), "-scale-to-x", "120", "-scale-to-y", "-1", "-jpeg", pdfPath, out]);
      return Date.now() - start;
    };
    console.log(`pdftoppm, first 20 pages 120 px wide: ${time(Math.min(20, pages))} ms`);
    console.log(`pdftoppm, all ${pages} pages 120 px wide: ${time(pages)} ms`);
  }
  if (args.trace) writeFileSync(args.trace, JSON.stringify({ listed, first20, all, preview12Start: t1 - t0, requests: trace }));
} finally {
  await browser.close();
  // The host may still be writing pictures to its cache folder: wait for it
  // to end before the folder goes.
  await stopBrowserHost(host);
  rmSync(work, { recursive: true, force: true });
}
