// The real elements the tour points at. Elements made later (set cards, the
// make-cover button, the update button) are looked up when a step needs them.

import type { SlotType } from "../model/types";

export interface TourTargets {
  cardFiles: HTMLElement;
  cardPages: HTMLElement;
  cardPreview: HTMLElement;
  cardSettings: HTMLElement;
  fileList: HTMLElement;
  pageList: HTMLElement;
  btnAddFile: HTMLElement;
  btnMoveAll: HTMLElement;
  btnMovePairs: HTMLElement;
  btnApplyPageCount: HTMLElement;
  btnAddPreviewSet: HTMLElement;
  btnRemovePreviewSet: HTMLElement;
  previewArea: HTMLElement;
  btnRotateAllFaces: HTMLElement;
  btnRotateAllSpines: HTMLElement;
  selDefaultPrintSide: HTMLSelectElement;
  selDefaultPaper: HTMLSelectElement;
  toolbarDefaults: HTMLElement;
  btnOpenSettings: HTMLElement;
  btnMakeCover: () => HTMLElement | null;
  // the set bulk settings dialog
  bulkBox: HTMLElement;
  btnAddSettingsSet: HTMLElement;
  txtSettingsSetAddCount: HTMLInputElement;
  setPaperRows: HTMLElement;
  btnConfirmSettings: HTMLElement;
}

export const headerOf = (card: HTMLElement): HTMLElement | null => card.querySelector(":scope > .card-header");

/** The label around a toolbar select ("인쇄", "용지"). */
export const labelOf = (select: HTMLElement): HTMLElement | null => select.closest("label");

export function firstSetCard(t: TourTargets): HTMLElement | null {
  return t.previewArea.querySelector<HTMLElement>('.set-card[data-set="0"]');
}

export function setCards(t: TourTargets): HTMLElement[] {
  return [...t.previewArea.querySelectorAll<HTMLElement>(".set-card")];
}

export function setPart(card: HTMLElement | null, selector: string): HTMLElement | null {
  return card?.querySelector<HTMLElement>(selector) ?? null;
}

/** The slot of the first set and its drawing surface (its canvas when it has one). */
export function slotSurface(t: TourTargets, slot: SlotType): HTMLElement | null {
  const box = setPart(firstSetCard(t), `.slot[data-slot="${slot}"]`);
  if (!box) return null;
  const canvas = box.querySelector<HTMLElement>("canvas");
  const r = canvas?.getBoundingClientRect();
  return canvas && r && r.width >= 2 && r.height >= 2 ? canvas : box;
}

export function rotateButton(t: TourTargets, slot: SlotType): HTMLElement | null {
  return setPart(firstSetCard(t), `.rotate-btn[data-slot="${slot}"]`);
}
