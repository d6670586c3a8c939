// What a set card's controls do: selecting the card, removing it, emptying
// and turning slots, drops, and typing a page count or a thickness.

import { computeSetThickness } from "../model/records";
import { parseNumberText } from "../model/read_number";
import { formatThickness, parsePageCount, roundOneDecimal, roundTenth } from "../model/thickness";
import { typeCode } from "../model/barcode_fields";
import { emptySlot, placeSpread, rotateSlot } from "./placement";
import { makeFreshSet } from "./state";
import type { SetCardHandlers } from "./set_cards";
import type { SetCommands } from "./set_commands";
import type { SetsView } from "./sets_view";
import type { SetsState } from "./state";

export function setCardHandlers(state: SetsState, view: () => SetsView, commands: SetCommands): SetCardHandlers {
  const draw = () => view().draw(true);
  return {
    select(i) {
      state.selected = i;
      view().showSelection();
    },
    remove: (i) => commands.removeSet(i),
    emptySlot(i, slot) {
      const set = state.sets[i];
      if (!set) return;
      emptySlot(set, slot);
      draw();
    },
    rotateSlot(i, slot) {
      const set = state.sets[i];
      if (!set) return;
      rotateSlot(set, slot);
      draw();
    },
    dropOnSlot: (i, slot, payload) => commands.dropOnSlot(i, slot, payload),
    toggleSpread(i) {
      const set = state.sets[i];
      if (!set) return;
      set.spread = !set.spread;
      draw();
    },
    dropSpread(i, page) {
      placeSpread(state.sets, i, page, () => makeFreshSet(state));
      draw();
    },
    editSpine: (i) => commands.editSpine(i),
    pageCountInput(i, text, thicknessInput) {
      const set = state.sets[i];
      if (!set) return;
      set.pageCount = parsePageCount(text);
      if (set.pageCount > 0) {
        computeSetThickness(set, state.defaults);
        set.thicknessManual = false;
        thicknessInput.value = formatThickness(set.thickness);
        view().scheduleSetRedraw(i);
      }
      view().refit();
    },
    // A commit comes as the focus leaves the field; the redraw waits until
    // the focus has arrived where the click or Tab sent it.
    pageCountCommit: () => view().drawAfterFocusMoves(),
    thicknessInput(i, text) {
      const set = state.sets[i];
      const n = parseNumberText(text);
      if (!set || n === null || n < 0) return;
      set.thickness = roundTenth(n);
      set.thicknessManual = true;
      view().scheduleSetRedraw(i);
      view().refit();
    },
    codeCommit(i, field, text) {
      const set = state.sets[i];
      if (!set) return;
      typeCode(set, field, text);
      view().drawAfterFocusMoves();
    },
    thicknessCommit(i, text) {
      const set = state.sets[i];
      if (!set) return;
      set.thickness = roundOneDecimal(text, 0);
      set.thicknessManual = true;
      view().drawAfterFocusMoves();
      commands.remakeSpine(i, true);
    },
  };
}
