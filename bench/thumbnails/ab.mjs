// Two builds in turn (A B A B ...) on the thumbnail benchmark, with the
// median of each figure, the ratio of the medians B / A and the median of the
// paired ratios (each B run over the A run just before it, so that a machine
// busy for a while weighs on both sides alike). Run by hand:
//
//   node bench/thumbnails/ab.mjs --a OLD/quarvel --b NEW/quarvel [--runs 2] [--pages 500] [--source PDF] [--native 1]
//
// With --source and no --pages, every page of the source is listed.

import { execFileSync } from "node:child_process";
import { resolve } from "node:path";

const args = Object.fromEntries(
  process.argv.slice(2).reduce((acc, a, i, all) => (a.startsWith("--") ? [...acc, [a.slice(2), all[i + 1]]] : acc), []),
);
const runs = Number(args.runs ?? 2);
const run = resolve(new URL("run.mjs", import.meta.url).pathname);
const extra = [
  ...(args.pages || !args.source ? ["--pages", String(args.pages ?? 500)] : []),
  ...(args.source ? ["--source", args.source] : []),
  ...(args.native ? ["--native", "1"] : []),
];

// "label: 123 ms" or "label: 45 MB ..." -> {label: 123}
function figures(text) {
  const out = {};
  for (const line of text.split("\n")) {
    const m = line.match(/^(.*?): (\d+(?:\.\d+)?) (ms|MB)\b/);
    if (m) out[`${m[1]} (${m[3]})`] = Number(m[2]);
  }
  return out;
}

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

const results = { A: [], B: [] };
for (let i = 0; i < runs; i++) {
  for (const side of ["A", "B"]) {
    const text = execFileSync(process.execPath, [run, "--quarvel", args[side.toLowerCase()], ...extra], {
      encoding: "utf8",
      stdio: ["ignore", "pipe", "inherit"],
    });
    process.stdout.write(`--- run ${i + 1} ${side}\n${text}`);
    results[side].push(figures(text));
  }
}
console.log("\nfigure | median A | median B | B / A | median of paired B / A");
for (const key of Object.keys(results.A[0])) {
  const a = median(results.A.map((r) => r[key]).filter((v) => v !== undefined));
  const b = median(results.B.map((r) => r[key]).filter((v) => v !== undefined));
  const pairs = results.A.map((r, i) => [r[key], results.B[i]?.[key]]).filter(([x, y]) => x > 0 && y !== undefined);
  const paired = pairs.length ? median(pairs.map(([x, y]) => y / x)).toFixed(3) : "-";
  console.log(`${key} | ${a} | ${b} | ${a ? (b / a).toFixed(3) : "-"} | ${paired}`);
}
