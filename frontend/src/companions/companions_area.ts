// The companion services in the interface: hand-overs of the combiner
// program, starting it from the toolbar, and the update check. Registers the
// commands "openCombiner" and "checkUpdate", and takes the combiner's
// hand-overs once the page listens for events and on each of its events.

import "../styles/companions.css";
import { registerAction } from "../actions";
import type { Bus } from "../bus";
import { COMBINER_EVENT, initCombinerRequests, type CombinerServices } from "./combiner_requests";
import { openCombiner } from "./combiner_program";
import { askQuestion } from "../shell/dialogs";
import { initUpdates, type UpdateElements } from "./updates";

interface CompanionServices extends Omit<CombinerServices, "endOpenWork"> {
  on(event: string, handler: (payload: unknown) => void): () => void;
  /** Runs `handler` now when events reach the page, and each time they reach it again. */
  onConnected(handler: () => void): () => void;
  bus: Bus;
}

interface Companions {
  /** Start-up step 8: applies the combiner request held while starting. */
  applyHeld(): Promise<void>;
  /** Start-up step 9: the silent update check. */
  silentCheck(): Promise<void>;
}

export function initCompanions(
  el: UpdateElements,
  services: CompanionServices,
): Companions {
  const requests = initCombinerRequests({
    ...services,
    endOpenWork: () => services.bus.emit("app:end-open", { reason: "Ostrel PDF 적용 요청" }),
  });
  // The event only says that a request waits: the backend gives it to the
  // first page that takes it.
  services.on(COMBINER_EVENT, () => void requests.takeWaiting());
  services.onConnected(() => void requests.takeWaiting());
  const updates = initUpdates(el, { call: services.call, on: services.on, confirm: askQuestion });
  registerAction("checkUpdate", () => updates.checkWithFeedback());
  registerAction("openCombiner", () => openCombiner((name) => services.call(name)));
  return { applyHeld: requests.applyHeld, silentCheck: updates.silentCheck };
}
