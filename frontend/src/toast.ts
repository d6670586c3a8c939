// Short notices in the window's top-right corner. Any area may show one.

export type ToastKind = "success" | "error" | "info";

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
  window.setTimeout(() => {
    el.classList.add("leaving");
    window.setTimeout(() => el.remove(), FADE_MS);
  }, SHOW_MS);
  return el;
}
