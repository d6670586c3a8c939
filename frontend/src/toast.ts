// Short notices in the window's top-right corner. Any area may show one.

type ToastKind = "success" | "error" | "info";

const SHOW_MS = 3000;
const FADE_MS = 300;

// Line breaks are shown as spaces.
export function toastText(text: string): string {
  return text.replace(/\r\n|\r|\n/g, " ");
}

export function showToast(text: string, kind: ToastKind = "info"): HTMLElement | null {
  const stack = document.getElementById("toastStack");
  if (!stack) return null;
  const el = document.createElement("div");
  el.className = `toast ${kind}`;
  el.setAttribute("role", kind === "error" ? "alert" : "status");
  el.textContent = toastText(text);
  stack.appendChild(el);
  // Both steps are scheduled now, on this window: a callback that looked up
  // the global window again would fail once the page (or a test's
  // document) is gone.
  const view = window;
  view.setTimeout(() => el.classList.add("leaving"), SHOW_MS);
  view.setTimeout(() => el.remove(), SHOW_MS + FADE_MS);
  return el;
}
