// Menu items, toolbar buttons and the footer link run their commands; the
// menu bar is driven by the keyboard as well (menubar.ts).
import { registerAction, runAction, type ActionName } from "../actions";
import { call, quit } from "../backend";
import type { FrameElements } from "../dom";
import { initMenubar } from "./menubar";

export function initMenus(el: FrameElements): void {
  const bind = (node: HTMLElement, action: ActionName) => node.addEventListener("click", () => runAction(action));

  const menubar = initMenubar(el.menubarMenus);
  registerAction("openMenubar", () => (menubar.hasFocus() ? menubar.leave() : menubar.openFirst()));

  bind(el.menuNewWork, "newWork");
  bind(el.menuOpenPdf, "openPdf");
  bind(el.menuPrintCover, "printCover");
  bind(el.menuMakeTemplate, "makeTemplate");
  bind(el.menuExit, "quit");
  bind(el.menuSetBulkSettings, "bulkSettings");
  bind(el.menuCropMarkSettings, "cropMarkSettings");
  bind(el.menuSaveUISettings, "saveUISettings");
  bind(el.menuLoadUISettings, "loadUISettings");
  bind(el.menuUpdate, "checkUpdate");
  bind(el.menuHelp, "help");
  bind(el.menuUsageTour, "usageTour");

  bind(el.btnClearAll, "clearAll");
  bind(el.btnSaveUISettings, "saveUISettings");
  bind(el.btnLoadUISettings, "loadUISettings");
  bind(el.btnOpenPDFCombiner, "openCombiner");
  bind(el.btnPrintCover, "printCover");
  bind(el.btnRotateAllFaces, "rotateAllFaces");
  bind(el.btnRotateAllSpines, "rotateAllSpines");

  // "종료" goes the way of the window's ×: it asks while a cover or a print
  // runs, and the work is kept before the window goes.
  registerAction("quit", async () => {
    const ask = window.__quarvelAskClose;
    if (ask && !(await ask())) return;
    await quit().catch(() => {});
  });

  el.lnkHome.addEventListener("click", (e) => {
    e.preventDefault();
    call("OpenBlog").catch(() => {});
  });
}

// Keeps the web view from opening files dragged onto the window; the
// page-list area takes dropped files through the host's drop event instead.
export function blockDefaultFileDrops(): void {
  for (const type of ["dragover", "drop"] as const) {
    window.addEventListener(type, (e) => {
      if (e.dataTransfer?.types.includes("Files")) e.preventDefault();
    });
  }
}

// Files dropped anywhere on the page. Listening in the capture phase sees the
// drop before the drop targets of slots and cards, which take only our own
// page payloads.
export function onPageFileDrop(handler: (files: File[]) => void): void {
  window.addEventListener(
    "drop",
    (e) => {
      const files = e.dataTransfer?.files;
      if (files && files.length > 0) handler([...files]);
    },
    { capture: true },
  );
}
