// The frame of the interface: panes, menus, toolbar, shortcuts, dialogs,
// title bar colours, window height and the make-cover guard. These run
// alongside the start-up sequence and do not depend on it.
import type { Bus } from "../bus";
import type { FrameElements } from "../dom";
import { initFocusTrap } from "./dialogs";
import { initHelpWindow } from "./help_window";
import { initLayout } from "./layout";
import { initMakeCoverGuard } from "./make_cover_guard";
import { initMenus } from "./menus";
import { initShortcuts } from "./shortcuts";
import { initTitleBar } from "./title_bar";
import { initWindowHeight } from "./window_height";

export function initFrame(el: FrameElements, bus: Bus): void {
  initLayout(el, bus);
  initMenus(el);
  initFocusTrap();
  initShortcuts(el);
  initHelpWindow(el);
  initWindowHeight(el);
  initTitleBar(el);
  initMakeCoverGuard(el);
}
