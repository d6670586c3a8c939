// What the user does to the cover sets as a whole: placing pages from the
// page list, the apply-all and page-count buttons, adding and removing sets,
// and the toolbar's rotations. Each command changes the state, redraws and
// says what it did.

import { normalizePaperKey, paperLabel, printSideLabel } from "../model/paper";
import { samePath } from "../model/page_identity";
import type { DragPayload } from "../model/drag_payload";
import { formatThickness, roundTenth } from "../model/thickness";
import { setSpine } from "../model/set_spine";
import type { PageRef, SetRecord, SlotType } from "../model/types";
import { showToast } from "../toast";
import {
  applyAllFive,
  applyAllFiveToast,
  applyAllThree,
  applyAllThreeToast,
  applyAllTwo,
  applyAllTwoToast,
  clearFileFromSets,
  DOUBLE_CLICK_ORDER,
  dropOnPreviewArea,
  dropPagesOnSlot,
  MOVE_SELECTED_ORDER,
  placeInFirstEmpty,
  rotateAllFaces,
  rotateAllSpines,
  swapSlots,
} from "./placement";
import { clampSelection, makeFreshSet, removeSetAt, type SetsState } from "./state";
import type { SetsView } from "./sets_view";

/** What the commands need from the page list and the spine text. */
export interface SetCommandServices {
  /** The page list. */
  pages(): readonly PageRef[];
  /** The selected pages in page-list order. */
  selectedPages(): PageRef[];
  clearPageSelection(): void;
  /** Makes the typeset spine of a set; resolves true when a job ran. */
  makeSpine(setIndex: number, forced: boolean): Promise<boolean>;
  /** Opens the spine make-up of a set (absent: nothing to open). */
  editSpine?(setIndex: number): void;
}

export class SetCommands {
  private readonly fresh = () => makeFreshSet(this.state);

  constructor(
    private readonly state: SetsState,
    private readonly view: () => SetsView,
    private readonly services: SetCommandServices,
  ) {}

  private draw(keepScroll = false): void {
    this.view().draw(keepScroll);
  }

  editSpine(setIndex: number): void {
    this.services.editSpine?.(setIndex);
  }

  /** Makes a set's typeset spine and redraws when one was made. */
  remakeSpine(setIndex: number, forced: boolean): void {
    void this.services.makeSpine(setIndex, forced).then((ran) => {
      if (ran) this.draw(true);
    });
  }

  // ---- placing pages ----

  /** Pages dropped onto a slot, or a slot moved onto another. */
  dropOnSlot(setIndex: number, slot: SlotType, payload: DragPayload): void {
    if (payload.kind === "slotMove") {
      if (swapSlots(this.state.sets, payload.move, { setIndex, slotType: slot })) this.draw(true);
      return;
    }
    const { frontSet } = dropPagesOnSlot(this.state.sets, setIndex, slot, payload.pages, this.fresh);
    this.draw(true);
    if (frontSet !== null) this.remakeSpine(frontSet, false);
  }

  /** Pages dropped on the preview area outside any slot. */
  dropOnPreview(payload: DragPayload): void {
    if (payload.kind !== "pages") return;
    dropOnPreviewArea(this.state.sets, payload.pages, this.fresh);
    this.draw(true);
  }

  /** A double-clicked page goes into the first empty front, spine or back. */
  placeDoubleClicked(page: PageRef): void {
    placeInFirstEmpty(this.state.sets, page, DOUBLE_CLICK_ORDER, this.fresh);
    this.draw(true);
  }

  /** Empties every slot holding a page of the file; returns how many. */
  clearFile(path: string): number {
    return clearFileFromSets(this.state.sets, (p) => samePath(p, path));
  }

  /** "▶ 선택이동". */
  moveSelected(): void {
    const pages = this.services.selectedPages();
    if (!pages.length) {
      showToast("페이지를 선택하세요", "info");
      return;
    }
    for (const p of pages) placeInFirstEmpty(this.state.sets, p, MOVE_SELECTED_ORDER, this.fresh);
    this.services.clearPageSelection();
    this.draw();
  }

  /** "≫ 전체 적용(3p)"; returns the number of sets made. */
  applyAllThreePages(): number {
    return this.applyAll(applyAllThree, applyAllThreeToast);
  }

  /** "≫ 전체 적용(2p)"; returns the number of sets made. */
  applyAllTwoPages(): number {
    return this.applyAll(applyAllTwo, applyAllTwoToast);
  }

  /** "≫ 전체 적용(5p)": front, spine, back, front flap, back flap; returns the number of sets made. */
  applyAllFivePages(): number {
    return this.applyAll(applyAllFive, applyAllFiveToast);
  }

  private applyAll(
    make: (pages: readonly PageRef[], fresh: () => SetRecord) => SetRecord[],
    toast: (sets: number, pages: number) => string,
  ): number {
    const pages = this.services.pages();
    if (!pages.length) {
      showToast("페이지가 없습니다", "info");
      return 0;
    }
    const sets = make(pages, this.fresh);
    this.state.sets = sets;
    this.state.selected = 0;
    this.services.clearPageSelection();
    this.draw();
    showToast(toast(sets.length, pages.length), "success");
    return sets.length;
  }

  /** "페이지 수 적용": the page list's length becomes the selected set's page count. */
  applyPageCount(): void {
    const p = this.services.pages().length;
    if (!p) {
      showToast("책두께를 계산할 페이지 목록이 없습니다.", "info");
      return;
    }
    const { state } = this;
    if (!state.sets.length) state.sets.push(this.fresh());
    clampSelection(state);
    const set = state.sets[state.selected];
    set.pageCount = p;
    set.paperKey = normalizePaperKey(state.defaults.paperKey);
    set.printSide = state.defaults.printSide;
    set.bulkSettingsApplied = true;
    set.thicknessManual = false;
    set.thickness = setSpine(set).thicknessMM;
    state.defaultThickness = roundTenth(set.thickness);
    this.draw();
    showToast(
      `세트 ${state.selected + 1}: ${p}페이지 · ${paperLabel(set.paperKey)} · ${printSideLabel(set.printSide)} 기준 ${formatThickness(set.thickness)} mm를 적용했습니다.`,
      "success",
    );
  }

  // ---- sets ----

  /** "＋": a fresh set at the end, selected and scrolled into view. */
  addSet(): void {
    this.state.sets.push(this.fresh());
    this.state.selected = this.state.sets.length - 1;
    this.draw(true);
    this.view().revealSelected();
  }

  /** "－": the selected set goes. */
  removeSelectedSet(): void {
    this.removeSet(this.state.selected);
  }

  /** "✕" on a card, or "－" for the selected one. */
  removeSet(i: number): void {
    removeSetAt(this.state, i);
    this.draw(true);
  }

  // ---- rotations ----

  rotateAllFaces(): void {
    const count = rotateAllFaces(this.state.sets);
    if (!count) {
      showToast("회전할 앞면 또는 뒷면 페이지가 없습니다", "info");
      return;
    }
    this.draw(true);
    showToast(`모든 세트의 앞면은 반시계, 뒷면은 시계 방향으로 ${count}개를 90° 회전했습니다`, "success");
  }

  rotateAllSpines(): void {
    const count = rotateAllSpines(this.state.sets);
    if (!count) {
      showToast("회전할 세네카(책등) 페이지가 없습니다", "info");
      return;
    }
    this.draw(true);
    showToast(`모든 세트의 세네카 ${count}개를 90° 회전했습니다`, "success");
  }
}
