// Placing pages into the slots of cover sets. Every function here works on a
// sets list in place and takes a factory for fresh set records, so the rules
// stay free of the page and the toolbar state.

import { blankBack } from "../model/records";
import {
  FLAP_SLOTS,
  SLOT_INDEX,
  SLOT_TYPES,
  setSlotAngle,
  slotAngle,
  slotPage,
  type PageRef,
  type SetRecord,
  type SlotMove,
  type SlotType,
} from "../model/types";

type FreshSet = () => SetRecord;

/** Search orders for the first empty slot. */
const PREVIEW_DROP_ORDER: readonly SlotType[] = ["front", "back", "spine"];
export const DOUBLE_CLICK_ORDER: readonly SlotType[] = ["front", "spine", "back"];
export const MOVE_SELECTED_ORDER: readonly SlotType[] = ["front", "spine", "back"];

function copyPage(p: PageRef): PageRef {
  return { ...p };
}

/** Appends fresh sets until index exists. */
function ensureSet(sets: SetRecord[], index: number, fresh: FreshSet): SetRecord {
  while (sets.length <= index) sets.push(fresh());
  return sets[index];
}

/** Puts a page into a slot; a page in the spine slot is no longer a typeset spine. */
function putPage(set: SetRecord, slot: SlotType, page: PageRef): void {
  const p = copyPage(page);
  if (slot === "spine") {
    set.spineAuto = false;
    p.isAutoSpine = false;
  }
  set[slot] = p;
}

/**
 * Puts the page into the first set (in list order) with an empty slot, looking
 * at the slots in the given order; with none, a fresh set gets it as its front.
 * Returns the index of the set that took it.
 */
export function placeInFirstEmpty(
  sets: SetRecord[],
  page: PageRef,
  order: readonly SlotType[],
  fresh: FreshSet,
): number {
  for (let i = 0; i < sets.length; i++) {
    for (const slot of order) {
      if (sets[i][slot] === null) {
        putPage(sets[i], slot, page);
        return i;
      }
    }
  }
  const set = fresh();
  set.front = copyPage(page);
  sets.push(set);
  return sets.length - 1;
}

/** Pages dropped on the preview area outside any slot. */
export function dropOnPreviewArea(sets: SetRecord[], pages: readonly PageRef[], fresh: FreshSet): void {
  for (const p of pages) placeInFirstEmpty(sets, p, PREVIEW_DROP_ORDER, fresh);
}

/** Result of dropping pages onto one slot. */
interface SlotDropResult {
  /** One page went into a front slot: the caller makes that set's spine. */
  frontSet: number | null;
}

/**
 * Pages dropped onto a slot. One page replaces the slot's page (its angle
 * stays). Several pages fill slots from the target on in the order back,
 * spine, front, continuing with the next set.
 */
export function dropPagesOnSlot(
  sets: SetRecord[],
  setIndex: number,
  slot: SlotType,
  pages: readonly PageRef[],
  fresh: FreshSet,
): SlotDropResult {
  if (pages.length === 0) return { frontSet: null };
  if (pages.length === 1) {
    putPage(ensureSet(sets, setIndex, fresh), slot, pages[0]);
    return { frontSet: slot === "front" ? setIndex : null };
  }
  // Several pages on a flap fill that flap and the next sets' same flap.
  if (slot === "frontFlap" || slot === "backFlap") {
    pages.forEach((page, k) => putPage(ensureSet(sets, setIndex + k, fresh), slot, page));
    return { frontSet: null };
  }
  const start = setIndex * 3 + SLOT_INDEX[slot];
  pages.forEach((page, k) => {
    const pos = start + k;
    putPage(ensureSet(sets, Math.floor(pos / 3), fresh), SLOT_TYPES[pos % 3], page);
  });
  return { frontSet: null };
}

/**
 * A page moved into a slot by the user is a placed page: a typeset spine
 * that is moved stops being one, and a spine slot that receives another page
 * (or none) no longer holds its set's typeset spine, so that making the cover
 * never replaces what the user put there.
 */
function receive(set: SetRecord, slot: SlotType, page: PageRef | null): void {
  set[slot] = page ? { ...page, isAutoSpine: false } : null;
  if (slot === "spine") set.spineAuto = false;
}

/** A page placed as set i's spread: its front, covering the whole sheet. */
export function placeSpread(sets: SetRecord[], setIndex: number, page: PageRef, fresh: FreshSet): void {
  const set = ensureSet(sets, setIndex, fresh);
  putPage(set, "front", page);
  set.spread = true;
}

/** Swaps two slots' pages and angles. */
export function swapSlots(sets: SetRecord[], from: SlotMove, to: SlotMove): boolean {
  if (from.setIndex === to.setIndex && from.slotType === to.slotType) return false;
  const a = sets[from.setIndex];
  const b = sets[to.setIndex];
  if (!a || !b) return false;
  const moving = slotPage(a, from.slotType);
  receive(a, from.slotType, slotPage(b, to.slotType));
  receive(b, to.slotType, moving);
  const angle = slotAngle(a, from.slotType);
  setSlotAngle(a, from.slotType, slotAngle(b, to.slotType));
  setSlotAngle(b, to.slotType, angle);
  // A spread goes with its page from front to front; elsewhere it is a page.
  if (from.slotType === "front" && to.slotType === "front") {
    [a.spread, b.spread] = [b.spread === true, a.spread === true];
  } else {
    if (from.slotType === "front") a.spread = false;
    if (to.slotType === "front") b.spread = false;
  }
  return true;
}

/** Sets for "≫ 전체 적용(3p)": front, spine, back from each three pages. */
export function applyAllThree(pages: readonly PageRef[], fresh: FreshSet): SetRecord[] {
  const sets: SetRecord[] = [];
  for (let i = 0; i * 3 < pages.length; i++) {
    const set = fresh();
    set.front = copyPage(pages[3 * i]);
    if (3 * i + 1 < pages.length) set.spine = copyPage(pages[3 * i + 1]);
    if (3 * i + 2 < pages.length) set.back = copyPage(pages[3 * i + 2]);
    sets.push(set);
  }
  return sets;
}

/** Sets for "≫ 전체 적용(2p)": front and spine from each two pages, a blank back. */
export function applyAllTwo(pages: readonly PageRef[], fresh: FreshSet): SetRecord[] {
  const sets: SetRecord[] = [];
  for (let i = 0; i * 2 < pages.length; i++) {
    const set = fresh();
    set.front = copyPage(pages[2 * i]);
    if (2 * i + 1 < pages.length) set.spine = copyPage(pages[2 * i + 1]);
    set.back = blankBack(set.front);
    sets.push(set);
  }
  return sets;
}

export function applyAllThreeToast(n: number, p: number): string {
  return p % 3 !== 0
    ? `${n}개 세트에 ${p}개 페이지를 모두 적용했습니다. 마지막 세트의 없는 슬롯은 빈 내용으로 처리됩니다.`
    : `${n}개 세트를 앞면 → 세네카 → 뒷면 순서로 적용했습니다.`;
}

/**
 * Sets for "≫ 전체 적용(5p)": front, spine, back, front flap and back flap
 * from each five pages.
 */
export function applyAllFive(pages: readonly PageRef[], fresh: FreshSet): SetRecord[] {
  const sets: SetRecord[] = [];
  const order: readonly SlotType[] = ["front", "spine", "back", "frontFlap", "backFlap"];
  for (let i = 0; i * 5 < pages.length; i++) {
    const set = fresh();
    order.forEach((slot, k) => {
      if (5 * i + k < pages.length) set[slot] = copyPage(pages[5 * i + k]);
    });
    sets.push(set);
  }
  return sets;
}

export function applyAllFiveToast(n: number, p: number): string {
  return p % 5 !== 0
    ? `${n}개 세트에 ${p}개 페이지를 모두 적용했습니다. 마지막 세트의 없는 슬롯은 빈 내용으로 처리됩니다.`
    : `${n}개 세트를 앞면 → 세네카 → 뒷면 → 앞날개 → 뒷날개 순서로 적용했습니다.`;
}

export function applyAllTwoToast(n: number, p: number): string {
  return p % 2 !== 0
    ? `${n}개 세트에 ${p}개 페이지를 모두 적용했습니다. 마지막 세트의 책등은 빈 내용이고 뒷면은 빈 페이지입니다.`
    : `${n}개 세트를 앞면 → 세네카 순서로 적용하고 뒷면을 빈 페이지로 처리했습니다.`;
}

/**
 * Empties a slot. An emptied front takes its text and its typeset spine with
 * it, since that spine was made from the front's text.
 */
export function emptySlot(set: SetRecord, slot: SlotType): void {
  set[slot] = null;
  if (slot === "front") set.spread = false;
  if (slot === "spine") set.spineAuto = false;
  if (slot !== "front") return;
  set.autoSpineFields = null;
  if (set.spineAuto) {
    set.spine = null;
    set.spineAuto = false;
  }
}

const clockwise = (a: number): number => (a + 90) % 360;
const counterClockwise = (a: number): number => (a - 90 + 360) % 360;

/** A slot's rotate button: the front turns counter-clockwise, spine and back clockwise. */
export function rotateSlot(set: SetRecord, slot: SlotType): void {
  const a = slotAngle(set, slot);
  setSlotAngle(set, slot, slot === "front" ? counterClockwise(a) : clockwise(a));
}

/** "↺ 앞/뒷면 90° 회전": returns how many faces turned. */
export function rotateAllFaces(sets: SetRecord[]): number {
  let count = 0;
  for (const set of sets) {
    if (set.back || set.front) {
      set.rotate[0] = clockwise(set.rotate[0]);
      count++;
    }
    if (set.front) {
      set.rotate[2] = counterClockwise(set.rotate[2]);
      count++;
    }
  }
  return count;
}

/** "↻ 책등 90° 회전": returns how many spines turned. */
export function rotateAllSpines(sets: SetRecord[]): number {
  let count = 0;
  for (const set of sets) {
    if (set.spine) {
      set.rotate[1] = clockwise(set.rotate[1]);
      count++;
    }
  }
  return count;
}

/** Empties every slot holding a page of this file and resets its angle; returns the count. */
export function clearFileFromSets(sets: SetRecord[], matches: (path: string) => boolean): number {
  let count = 0;
  for (const set of sets) {
    for (const slot of SLOT_TYPES) {
      const p = set[slot];
      if (p && matches(p.filePath)) {
        set[slot] = null;
        set.rotate[SLOT_INDEX[slot]] = 0;
        count++;
      }
    }
    for (const slot of FLAP_SLOTS) {
      const p = set[slot];
      if (p && matches(p.filePath)) {
        set[slot] = null;
        setSlotAngle(set, slot, 0);
        count++;
      }
    }
  }
  return count;
}
