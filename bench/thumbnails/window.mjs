// Thumbnail speed of the page list in the real window (WebKitGTK) under
// Xvfb: the figures of run.mjs, measured by window_page.js inside the page.
// Run by hand:
//
//   node bench/thumbnails/window.mjs [--quarvel build/quarvel] [--pages 500] [--source PDF] [--verbose 1]
//
// The window's memory is read when the page has finished: the window program
// and WebKit's processes below it, proportional (PSS) and resident.

import { execFileSync, spawn } from "node:child_process";
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { jpegSize, makePdf } from "./make_pdf.mjs";

const root = resolve(new URL("../..", import.meta.url).pathname);
const args = Object.fromEntries(
  process.argv.slice(2).reduce((acc, a, i, all) => (a.startsWith("--") ? [...acc, [a.slice(2), all[i + 1]]] : acc), []),
);
const work = mkdtempSync(join(tmpdir(), "quarvel-window-bench-"));
let pdfPath = args.source ? resolve(args.source) : join(work, `bench${args.pages ?? 500}.pdf`);
let pages = Number(args.pages ?? 500);
if (args.source) {
  pages = Number(execFileSync("pdfinfo", [pdfPath], { encoding: "utf8" }).match(/^Pages:\s+(\d+)/m)?.[1] ?? 0);
} else {
  const jpegPath = join(work, "art.jpg");
  execFileSync("convert", ["-size", "1240x1754", "plasma:fractal", "-quality", "85", jpegPath]);
  const jpeg = readFileSync(jpegPath);
  writeFileSync(pdfPath, makePdf({ pages, jpeg, jpegSize: jpegSize(jpeg) }));
}
const script = join(work, "page.js");
writeFileSync(
  script,
  readFileSync(new URL("window_page.js", import.meta.url), "utf8")
    .replaceAll("__PDF__", JSON.stringify(pdfPath))
    .replaceAll("__PAGES__", String(pages)),
);

// The processes below `pid`, with their memory.
function memoryBelow(pid) {
  const parent = new Map();
  for (const d of readdirSync("/proc").filter((n) => /^\d+$/.test(n))) {
    try {
      const stat = readFileSync(`/proc/${d}/stat`, "utf8");
      parent.set(Number(d), Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]));
    } catch {}
  }
  const tree = new Set([pid]);
  for (let grew = true; grew; ) {
    grew = false;
    for (const [p, pp] of parent) if (!tree.has(p) && tree.has(pp)) (tree.add(p), (grew = true));
  }
  const out = { window: { pss: 0, rss: 0 }, webkit: { pss: 0, rss: 0 } };
  for (const p of tree) {
    try {
      const comm = readFileSync(`/proc/${p}/comm`, "utf8").trim();
      const side = /^quarvel/.test(comm) ? "window" : /^WebKit/.test(comm) ? "webkit" : null;
      if (!side) continue;
      out[side].pss += Number(readFileSync(`/proc/${p}/smaps_rollup`, "utf8").match(/^Pss:\s+(\d+)/m)?.[1] ?? 0) / 1024;
      out[side].rss += Number(readFileSync(`/proc/${p}/status`, "utf8").match(/VmRSS:\s+(\d+)/)?.[1] ?? 0) / 1024;
    } catch {}
  }
  return out;
}

const bin = resolve(args.quarvel ?? join(root, "build/quarvel"));
const env = {
  ...process.env,
  HOME: work,
  XDG_CACHE_HOME: join(work, "cache"),
  XDG_CONFIG_HOME: join(work, "config"),
  XDG_DATA_HOME: join(work, "data"),
  QUARVEL_COMBINER_PORT: "0",
  QUARVEL_SELF_CHECK_SCRIPT: script,
  QUARVEL_SELF_CHECK_SECONDS: "2",
};
const run = spawn("xvfb-run", ["-a", "-s", "-screen 0 1400x1000x24", bin, "--self-check"], {
  stdio: ["ignore", "pipe", "inherit"],
  env,
});
let out = "";
let figures = null;
let memory = null;
run.stdout.on("data", (d) => {
  out += d;
  const m = out.match(/^self-check: script (.*)$/m);
  if (m && !figures) {
    memory = memoryBelow(run.pid);
    try {
      figures = JSON.parse(m[1]);
    } catch {
      figures = { error: m[1] };
    }
  }
});
await new Promise((ok) => run.on("exit", ok));
rmSync(work, { recursive: true, force: true });
if (!figures || figures.error) {
  console.error(out);
  process.exit(1);
}
const ready = out.match(/ready-ms=(\d+)/)?.[1];
console.log(`file: ${pages} pages (window ${figures.viewport.join(" x ")})`);
console.log(`window ready after start: ${ready} ms`);
console.log(`page cards listed: ${Math.round(figures.listed)} ms`);
console.log(`first 20 thumbnails: ${Math.round(figures.first20)} ms`);
console.log(`all ${pages} thumbnails (scrolling): ${Math.round(figures.all)} ms`);
console.log(`preview sets in view drawn after placing all pages: ${Math.round(figures.previewInView)} ms`);
// With --verbose: when the set cards appeared and each slot was drawn, in ms after placing the pages.
if (args.verbose) console.log(`  set cards and slots drawn: ${JSON.stringify(figures.previewMarks)}`);
console.log(`preview of the first 12 sets drawn, scrolled a set at a time: ${Math.round(figures.preview12)} ms`);
console.log(`web content memory (WebKit processes, PSS): ${memory.webkit.pss.toFixed(0)} MB (resident ${memory.webkit.rss.toFixed(0)} MB)`);
console.log(`window program memory (backend and window, PSS): ${memory.window.pss.toFixed(0)} MB (resident ${memory.window.rss.toFixed(0)} MB)`);
