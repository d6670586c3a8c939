// The page's side of the window benchmark (window.mjs): the body of an async
// function the window runs after its self-check. __PDF__ and __PAGES__ are
// filled in by window.mjs. It drops the file on the window as a person would
// (the same event the window raises for a real drop) and measures what
// run.mjs measures in a browser; it returns the figures as JSON.
const pdf = __PDF__;
const pages = __PAGES__;
const until = async (test, limitMs = 600000) => {
  const start = performance.now();
  while (!test()) {
    if (performance.now() - start > limitMs) throw new Error("timed out");
    await new Promise((r) => setTimeout(r, 20));
  }
};
const drawn = () => document.querySelectorAll('#pageList [data-thumb="drawn"]').length;
// A person takes a moment to pick the file.
await new Promise((r) => setTimeout(r, 3000));
const t0 = performance.now();
window.__quarvel.emit("window:files-dropped", { x: 100, y: 100, paths: [pdf] });
await until(() => document.querySelectorAll("#pageList .page-card").length === pages);
const listed = performance.now() - t0;
await until(() => drawn() >= Math.min(20, pages));
const first20 = performance.now() - t0;
// A screen at a time, then back to any card passed before its turn.
while (drawn() < pages) {
  const g = document.getElementById("pageList");
  const waiting = document.querySelector("#pageList .thumb-frame > :not([data-thumb])");
  const atBottom = g.scrollTop + g.clientHeight >= g.scrollHeight - 2;
  if (atBottom && waiting) waiting.scrollIntoView({ block: "start" });
  else g.scrollTop += g.clientHeight;
  await new Promise((r) => setTimeout(r, 100));
  if (performance.now() - t0 > 600000) throw new Error("thumbnails not finished in 10 minutes");
}
const all = performance.now() - t0;

const t1 = performance.now();
// When set cards appeared and slots were drawn (ms after the click).
const marks = [];
const watch = new MutationObserver((records) => {
  for (const r of records) {
    if (r.type === "attributes" && r.target.dataset?.paint === "drawn") marks.push(["drawn", Math.round(performance.now() - t1)]);
  }
});
watch.observe(document.getElementById("previewArea"), { subtree: true, attributes: true, attributeFilter: ["data-paint"] });
document.getElementById("btnMoveAll").click();
// The click builds the set cards before it returns.
marks.push(["cards", Math.round(performance.now() - t1), document.querySelectorAll(".set-card").length]);
const area = document.getElementById("previewArea");
await until(() => {
  const r = area.getBoundingClientRect();
  const shown = [...area.querySelectorAll(".set-card")].filter((c) => {
    const b = c.getBoundingClientRect();
    return b.bottom > r.top && b.top < r.bottom;
  });
  return shown.length > 0 && shown.every((c) => c.querySelectorAll('.slot canvas[data-paint="drawn"]').length === 3);
});
const previewInView = performance.now() - t1;
for (let i = 0; i < 12; i++) {
  document.querySelector(`.set-card[data-set="${i}"]`)?.scrollIntoView({ block: "start" });
  await until(() => document.querySelectorAll(`.set-card[data-set="${i}"] .slot canvas[data-paint="drawn"]`).length === 3);
}
const preview12 = performance.now() - t1;
return JSON.stringify({ listed, first20, all, previewInView, preview12, previewMarks: marks, viewport: [innerWidth, innerHeight] });
