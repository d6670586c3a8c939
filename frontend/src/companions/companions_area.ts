// The companion services in the interface: hand-overs of the combiner
// program, starting it from the toolbar, and the update check. Registers the
// commands "openCombiner" and "checkUpdate" and subscribes to the combiner's
// event.

import "../styles/companions.css";
import { registerAction } from "../actions";
import { COMBINER_EVENT, initCombinerRequests, type CombinerServices } from "./combiner_requests";
import { openCombiner } from "./combiner_program";
import { initUpdateDialog, type UpdateDialogElements } from "./update_dialog";
import { initUpdates, type UpdateElements } from "./updates";

export interface CompanionServices extends CombinerServices {
  on(event: string, handler: (payload: unknown) => void): () => void;
}

export interface Companions {
  /** Start-up step 8: applies the combiner request held while starting. */
  applyHeld(): Promise<void>;
  /** Start-up step 9: the silent update check. */
  silentCheck(): Promise<void>;
}

export function initCompanions(
  el: UpdateElements & UpdateDialogElements,
  services: CompanionServices,
): Companions {
  const requests = initCombinerRequests(services);
  services.on(COMBINER_EVENT, (payload) => void requests.receive(payload));
  const updates = initUpdates(el, { call: services.call, on: services.on, confirm: initUpdateDialog(el) });
  registerAction("checkUpdate", () => updates.checkWithFeedback());
  registerAction("openCombiner", () => openCombiner((name) => services.call(name)));
  return { applyHeld: requests.applyHeld, silentCheck: updates.silentCheck };
}
