// Card 3 and the page-list buttons: the cover sets. This entry binds the
// controls, registers the toolbar's rotate commands, makes the preview area a
// drop target and keeps the cards fitted; the state, the drawing, the card
// controls and the commands live in their own modules.

import { registerAction } from "../actions";
import type { Bus } from "../bus";
import { DRAG_MIME, parseDragPayload } from "../model/drag_payload";
import type { PaperDefaults } from "../model/records";
import type { PageRef, SetRecord } from "../model/types";
import { setCardHandlers } from "./card_handlers";
import { SetCommands, type SetCommandServices } from "./set_commands";
import { areaSize, SetsView, type SetsViewServices } from "./sets_view";
import { createSetsState, makeFreshSet, type SetsState } from "./state";
import { initToolbarDefaults } from "./toolbar_defaults";

interface SetsElements {
  previewArea: HTMLElement;
  btnAddPreviewSet: HTMLButtonElement;
  btnRemovePreviewSet: HTMLButtonElement;
  btnMoveSelected: HTMLButtonElement;
  btnMoveAll: HTMLButtonElement;
  btnMovePairs: HTMLButtonElement;
  btnMoveFives: HTMLButtonElement;
  btnApplyPageCount: HTMLButtonElement;
  selDefaultPrintSide: HTMLSelectElement;
  selDefaultPaper: HTMLSelectElement;
}

/** What the sets area calls: the page list, the spine jobs and the sheets. */
export type SetsServices = SetCommandServices & SetsViewServices;

/** The sets area as main.ts hands it to the other areas. */
export interface SetsArea {
  readonly state: SetsState;
  /** Rebuilds the cards, optionally keeping the scroll position. */
  draw(keepScroll?: boolean): void;
  freshSet(): SetRecord;
  /** Empties every slot holding a page of the file; returns how many. */
  clearFile(path: string): number;
  /** Places a double-clicked page. */
  placePage(page: PageRef): void;
  /** Shows and stores toolbar defaults without re-basing the sets (a loaded settings document). */
  setDefaults(defaults: PaperDefaults): void;
  /** "≫ 전체 적용(3p)" and "≫ 전체 적용(2p)"; each returns the number of sets made. */
  applyAllThreePages(): number;
  applyAllTwoPages(): number;
}

function bindButtons(el: SetsElements, commands: SetCommands): void {
  el.btnAddPreviewSet.addEventListener("click", () => commands.addSet());
  el.btnRemovePreviewSet.addEventListener("click", () => commands.removeSelectedSet());
  el.btnMoveSelected.addEventListener("click", () => commands.moveSelected());
  el.btnMoveAll.addEventListener("click", () => void commands.applyAllThreePages());
  el.btnMovePairs.addEventListener("click", () => void commands.applyAllTwoPages());
  el.btnMoveFives.addEventListener("click", () => void commands.applyAllFivePages());
  el.btnApplyPageCount.addEventListener("click", () => commands.applyPageCount());
  // The toolbar's rotate buttons run these commands through the frame.
  registerAction("rotateAllFaces", () => commands.rotateAllFaces());
  registerAction("rotateAllSpines", () => commands.rotateAllSpines());
}

function acceptPreviewDrops(area: HTMLElement, commands: SetCommands): void {
  area.addEventListener("dragover", (e) => e.preventDefault());
  area.addEventListener("drop", (e) => {
    e.preventDefault();
    const payload = parseDragPayload(e.dataTransfer?.getData(DRAG_MIME));
    if (payload) commands.dropOnPreview(payload);
  });
}

/**
 * Keeps the cards fitted whenever the preview's room changes, and draws the
 * slots anew at the new size once resizing settles.
 */
function followPreviewSize(area: HTMLElement, view: SetsView, bus: Bus): void {
  let resizeTimer = 0;
  const onResize = () => {
    view.refit();
    window.clearTimeout(resizeTimer);
    // Cards drawn at this very size need no new drawing: a drawing whose
    // cards brought the area its scroll bar was fitted to it already, and
    // drawing it again would start its pictures over.
    resizeTimer = window.setTimeout(() => {
      if (view.drawnSize() !== areaSize(area)) view.draw(true);
    }, 250);
  };
  if (typeof ResizeObserver !== "undefined") new ResizeObserver(onResize).observe(area);
  window.addEventListener("resize", onResize);
  bus.on("layout:changed", () => view.refit());
  area.closest<HTMLElement>("#rightPane")?.addEventListener("input", () => view.refit());
  window.setTimeout(() => view.refit(), 120);
  window.setTimeout(() => view.refit(), 500);
}

export function initSetsArea(el: SetsElements, bus: Bus, services: SetsServices): SetsArea {
  const state = createSetsState();
  let view: SetsView | null = null;
  const theView = () => view!;
  const commands = new SetCommands(state, theView, services);
  view = new SetsView(el.previewArea, state, setCardHandlers(state, theView, commands), services);

  const setDefaults = initToolbarDefaults(el.selDefaultPrintSide, el.selDefaultPaper, state, () =>
    theView().draw(true),
  );
  bindButtons(el, commands);
  acceptPreviewDrops(el.previewArea, commands);
  followPreviewSize(el.previewArea, view, bus);
  // The bleed and every other output setting change the sheets; the cards
  // stay as they are (a click on a card that ends typing in a field is not lost).
  bus.on("output:bleed-changed", () => theView().repaint());
  bus.on("output:sheet-changed", () => theView().repaint());

  return {
    state,
    draw: (keepScroll = false) => theView().draw(keepScroll),
    freshSet: () => makeFreshSet(state),
    clearFile: (path) => commands.clearFile(path),
    placePage: (page) => commands.placeDoubleClicked(page),
    setDefaults,
    applyAllThreePages: () => commands.applyAllThreePages(),
    applyAllTwoPages: () => commands.applyAllTwoPages(),
  };
}
