// The starting state: from page load until the start-up sequence has loaded
// everything. While it lasts only toasts and the help window can appear.
import type { Bus } from "../bus";

export function isStarting(): boolean {
  return document.body.classList.contains("starting");
}

export function leaveStartingState(bus: Bus): void {
  document.body.classList.remove("starting");
  document.body.dataset.state = "ready";
  bus.emit("app:ready");
}
