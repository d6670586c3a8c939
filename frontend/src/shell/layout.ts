// Resizable panes: the vertical splitter sets the left pane's width, the
// horizontal one the source-file card's height. The state is applied at
// start and saved on every pointer move of a drag.
import type { Bus } from "../bus";
import type { FrameElements } from "../dom";
import { preferenceStore } from "../settings/preferences";
import {
  clampColLeft,
  clampRowFile,
  loadLayout,
  saveLayout,
  type LayoutState,
} from "./layout_state";

export function initLayout(el: FrameElements, bus: Bus): LayoutState {
  const state = loadLayout(preferenceStore());
  const apply = () => {
    el.body.style.setProperty("--col-left", `${state.colLeft}px`);
    el.body.style.setProperty("--row-file", `${state.rowFile}px`);
  };
  apply();

  function drag(
    splitter: HTMLElement,
    bodyClass: string,
    onMove: (e: MouseEvent) => void,
  ): void {
    splitter.addEventListener("mousedown", (down) => {
      if (down.button !== 0) return;
      down.preventDefault();
      splitter.classList.add("dragging");
      el.body.classList.add(bodyClass);
      const move = (e: MouseEvent) => {
        e.preventDefault();
        onMove(e);
        apply();
        saveLayout(preferenceStore(), state);
        bus.emit("layout:changed");
      };
      const up = () => {
        splitter.classList.remove("dragging");
        el.body.classList.remove(bodyClass);
        document.removeEventListener("mousemove", move);
        document.removeEventListener("mouseup", up);
      };
      document.addEventListener("mousemove", move);
      document.addEventListener("mouseup", up);
    });
  }

  drag(el.splitterCol, "dragging-col", (e) => {
    const left = el.leftPane.getBoundingClientRect().left;
    state.colLeft = Math.round(clampColLeft(e.clientX - left, el.workArea.getBoundingClientRect().width));
  });
  drag(el.splitterRow, "dragging-row", (e) => {
    const top = el.cardFiles.getBoundingClientRect().top;
    state.rowFile = Math.round(clampRowFile(e.clientY - top, el.leftPane.getBoundingClientRect().height));
  });

  window.addEventListener("resize", () => bus.emit("layout:changed"));
  return state;
}
