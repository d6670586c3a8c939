// Gives the window's title bar the colours of the menu bar, and keeps them in
// step with theme changes. Failures are ignored: the title bar keeps its look.
import { call, hasOperation } from "../backend";
import type { FrameElements } from "../dom";
import { cssColorToHex, isTransparent } from "./color";

// The menu bar's background, or that of its nearest painted ancestor.
function backgroundOf(el: HTMLElement): string {
  for (let node: HTMLElement | null = el; node; node = node.parentElement) {
    const bg = getComputedStyle(node).backgroundColor;
    if (!isTransparent(bg)) return bg;
  }
  return "";
}

function titleBarColors(menubar: HTMLElement): [string, string] {
  return [cssColorToHex(backgroundOf(menubar)), cssColorToHex(getComputedStyle(menubar).color)];
}

export function initTitleBar(el: FrameElements): void {
  const send = () => {
    const [bg, fg] = titleBarColors(el.menubar);
    call("SetTitleBarColors", bg, fg).catch(() => {});
  };
  const later = (ms: number) => window.setTimeout(send, ms);

  let tries = 0;
  const sendWhenAvailable = () => {
    if (hasOperation("SetTitleBarColors")) send();
    else if (++tries < 50) window.setTimeout(sendWhenAvailable, 100);
  };
  sendWhenAvailable();
  later(150);
  later(500);

  let pending = 0;
  const debounce = (ms: number) => {
    window.clearTimeout(pending);
    pending = window.setTimeout(send, ms);
  };
  const observer = new MutationObserver(() => debounce(40));
  const attributeFilter = ["class", "style", "data-theme"];
  for (const target of [document.documentElement, document.body, el.menubar]) {
    observer.observe(target, { attributes: true, attributeFilter });
  }
  document.addEventListener("click", () => debounce(60), true);
  document.addEventListener("change", () => debounce(60), true);
  window.addEventListener("focus", send);
  window.matchMedia?.("(prefers-color-scheme: dark)").addEventListener?.("change", send);
}
