// Measures, in the browser host with headless Chromium, what a user of a
// 999-set cover sees (run by hand, never in make test):
//   - click on "표지 만들기" to the progress dialog painted;
//   - the cover call sent to the first backend stage shown in the dialog;
//   - the cancel pressed to the cancel notice shown (the call has ended);
//   - the page's JavaScript heap (after a forced collection) before and
//     after one whole cover.
// Usage: node bench/cover_progress/measure.mjs BUILD_DIR [RUNS=5] [SETS=999]
import { execFileSync, spawn } from "node:child_process";
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, "../..");
const require = createRequire(join(root, "frontend/package.json"));
const { chromium } = require("playwright-core");

const build = resolve(process.argv[2] ?? join(root, "build"));
const runs = Number(process.argv[3] ?? 5);
const sets = Number(process.argv[4] ?? 999);
const STAGE = /원본 파일 확인|책등 준비|세트 구성|표지 파일 저장/;

async function startHost(dialogs) {
  const dir = mkdtempSync(join(tmpdir(), "quarvel-measure-"));
  mkdirSync(join(dir, "state", "quarvel"), { recursive: true });
  writeFileSync(join(dir, "state", "quarvel", "quarvel_launched"), "Quarvel\n");
  writeFileSync(join(dir, "dialogs.json"), JSON.stringify(dialogs));
  const proc = spawn(join(build, "quarvel"), ["--browser", "--no-open", "--port", "0", "--token", "measure", "--script-dialogs", join(dir, "dialogs.json")], {
    env: { ...process.env, TMPDIR: dir, HOME: dir, XDG_CONFIG_HOME: join(dir, "config"), XDG_STATE_HOME: join(dir, "state"), QUARVEL_COMBINER_PORT: "0", QUARVEL_UPDATE_URL: "http://127.0.0.1:1" },
    stdio: ["ignore", "pipe", "pipe"],
  });
  const url = await new Promise((ok, fail) => {
    let out = "";
    proc.stdout.on("data", (d) => {
      out += String(d);
      const m = /http:\/\/127\.0\.0\.1:\d+\/\S*/.exec(out);
      if (m) ok(m[0]);
    });
    proc.on("exit", (code) => fail(new Error(`host exited ${code}`)));
  });
  const exited = new Promise((done) => proc.once("exit", done));
  return {
    url,
    async stop() {
      proc.kill("SIGTERM");
      await exited;
      rmSync(dir, { recursive: true, force: true });
    },
  };
}

// Anonymous resident memory (MiB) of the renderer processes of this script's browser.
function renderersMB() {
  const parent = (pid) => Number(/PPid:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, "utf8"))[1]);
  const ours = (pid) => {
    for (let p = pid; p > 1; p = parent(p)) if (p === process.pid) return true;
    return false;
  };
  let total = 0;
  for (const pid of readdirSync("/proc").filter((f) => /^\d+$/.test(f))) {
    try {
      if (!readFileSync(`/proc/${pid}/cmdline`, "utf8").includes("--type=renderer") || !ours(Number(pid))) continue;
      total += Number(/RssAnon:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, "utf8"))[1]) / 1024;
    } catch {
      // gone meanwhile
    }
  }
  return total;
}

async function heapMB(cdp) {
  await cdp.send("HeapProfiler.collectGarbage");
  await cdp.send("HeapProfiler.collectGarbage");
  const { usedSize } = await cdp.send("Runtime.getHeapUsage");
  return usedSize / 2 ** 20;
}

// Clicks "표지 만들기" and gives ms from the click to the painted dialog.
async function clickMake(page) {
  return page.evaluate(() => new Promise((done) => {
    const t0 = performance.now();
    document.getElementById("btnMakeCover").click();
    const shown = () => !document.getElementById("modalPrintProgress").classList.contains("hidden");
    const wait = () => (shown() ? requestAnimationFrame(() => done(performance.now() - t0)) : requestAnimationFrame(wait));
    wait();
  }));
}

// Waits past the check before the cover; gives ms from the cover call's start to the first backend stage shown.
async function firstStage(page) {
  await page.evaluate((re) => {
    window.__firstStage = new Promise((done) => {
      const message = document.getElementById("printProgressMessage");
      let sentAt = 0;
      const origFetch = window.fetch;
      window.fetch = (input, init) => {
        if (String(input).includes("rpc/MakeCover")) sentAt = performance.now();
        return origFetch(input, init);
      };
      new MutationObserver((_m, obs) => {
        if (sentAt && new RegExp(re).test(message.textContent ?? "")) {
          obs.disconnect();
          done(performance.now() - sentAt);
        }
      }).observe(message, { childList: true, characterData: true, subtree: true });
    });
  }, STAGE.source);
  const preflight = page.locator("#modalPreflight");
  const stage = page.evaluate(() => window.__firstStage);
  const asked = preflight.waitFor({ state: "visible", timeout: 300000 }).then(() => true, () => false);
  const first = await Promise.race([stage, asked.then(() => null)]);
  if (first !== null) return first;
  await page.click("#btnPreflightContinue");
  return stage;
}

// Waits until the sets are being composed, then cancels; gives ms from the cancel to its notice.
async function cancelToStopped(page) {
  await page.waitForFunction(() => /세트 구성|표지 파일 저장/.test(document.getElementById("printProgressMessage").textContent ?? ""), null, { timeout: 300000, polling: 5 });
  return page.evaluate(() => new Promise((done) => {
    const stack = document.getElementById("toastStack");
    const t0 = performance.now();
    new MutationObserver((_m, obs) => {
      if ((stack.textContent ?? "").includes("표지 만들기를 취소했습니다")) {
        obs.disconnect();
        done(performance.now() - t0);
      }
    }).observe(stack, { childList: true, subtree: true, characterData: true });
    document.getElementById("btnPrintProgressCancel").click();
  }));
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const work = mkdtempSync(join(tmpdir(), "quarvel-measure-src-"));
const source = join(work, "big.pdf");
execFileSync("/usr/bin/python3", [join(root, "frontend/e2e/big_source.py"), source, String(sets)]);
const browser = await chromium.launch({ executablePath: "/usr/lib/chromium/chromium", headless: true, args: ["--no-sandbox", "--disable-gpu"] });
const shown = [], first = [], cancel = [], heap = [], renderer = [];
try {
  for (let run = 0; run < runs; run++) {
    const host = await startHost([[source]]);
    const page = await browser.newPage({ viewport: { width: 1400, height: 950 } });
    const cdp = await page.context().newCDPSession(page);
    await page.goto(host.url);
    await page.waitForSelector("body:not(.starting)");
    await page.click("#btnAddFile");
    await page.waitForFunction((n) => document.querySelectorAll("#pageList .page-card").length === n, 3 * sets, { timeout: 300000 });
    await page.click("#btnMoveAll");
    await page.waitForFunction((n) => document.querySelectorAll(".set-card").length === n, sets, { timeout: 300000 });

    // One cancelled cover.
    shown.push(await clickMake(page));
    first.push(await firstStage(page));
    cancel.push(await cancelToStopped(page));
    const left = readdirSync(work).filter((f) => f !== "big.pdf");
    if (left.length) throw new Error(`left after cancel: ${left}`);

    // One whole cover, between two heap readings.
    const before = await heapMB(cdp);
    const rendererBefore = renderersMB();
    await page.click("#btnMakeCover");
    const preflight = page.locator("#modalPreflight");
    const done = page.locator(".toast.success", { hasText: ".pdf" }).waitFor({ timeout: 600000 });
    if (await preflight.waitFor({ state: "visible", timeout: 120000 }).then(() => true, () => false)) await page.click("#btnPreflightContinue");
    await done;
    const after = await heapMB(cdp);
    const rendererAfter = renderersMB();
    heap.push([before, after]);
    renderer.push([rendererBefore, rendererAfter]);
    for (const f of readdirSync(work)) if (f !== "big.pdf") rmSync(join(work, f));
    console.log(`run ${run + 1}: dialog ${shown.at(-1).toFixed(0)} ms, first stage ${first.at(-1).toFixed(0)} ms, cancel ${cancel.at(-1).toFixed(0)} ms, heap ${before.toFixed(1)} -> ${after.toFixed(1)} MB, renderers ${rendererBefore.toFixed(0)} -> ${rendererAfter.toFixed(0)} MB`);
    await page.close();
    await host.stop();
  }
} finally {
  await browser.close();
  rmSync(work, { recursive: true, force: true });
}
console.log(`medians over ${runs} runs, ${sets} sets: dialog ${median(shown).toFixed(0)} ms, first backend stage ${median(first).toFixed(0)} ms, cancel to stopped ${median(cancel).toFixed(0)} ms, heap growth ${median(heap.map(([b, a]) => a - b)).toFixed(1)} MB, renderer growth ${median(renderer.map(([b, a]) => a - b)).toFixed(0)} MB`);
