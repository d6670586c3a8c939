// The page's side of the desktop smoke test's spine run: the body of an
// async function the window runs after its self-check (__PDF__ is filled in
// by desktop-smoke.sh). It drops a front cover on the window as a person
// would, places it as the front of the first set, commits a thickness and
// waits for the spine typeset from the front's text, reading the text in the
// window itself.
const pdf = __PDF__;
const until = async (test, what, limitMs = 60000) => {
  const start = performance.now();
  for (;;) {
    const value = test();
    if (value) return value;
    if (performance.now() - start > limitMs) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 20));
  }
};
const card = () => document.querySelector('.set-card[data-set="0"]');
window.__quarvel.emit("window:files-dropped", { x: 100, y: 100, paths: [pdf] });
const pageCard = await until(() => document.querySelector("#pageList .page-card"), "the page list");
pageCard.dispatchEvent(new MouseEvent("dblclick", { bubbles: true }));
await until(() => card()?.querySelector(".slot-front.filled"), "the front in the first set");
const thickness = document.getElementById("setThickness0");
thickness.value = "12";
thickness.dispatchEvent(new Event("change", { bubbles: true }));
await until(() => card()?.querySelector(".slot-spine.filled, .spine-notice"), "the typeset spine");
const notice = card().querySelector(".spine-notice");
if (notice) throw new Error(`no typeset spine: ${notice.textContent}`);
// The card drawn with the spine shows its sheet, the spine in it.
await until(() => card().querySelector('.sheet-canvas[data-paint="drawn"]'), "the sheet's picture with the spine");
return JSON.stringify({ spine: "typeset", page: card().querySelector(".slot-spine").dataset.page });
