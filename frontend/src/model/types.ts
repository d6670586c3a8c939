// Records shared by the page list, the cover sets and everything that makes
// covers from them (spine text, cover request, bulk settings, settings
// documents). These shapes are also the member names written into settings
// documents, so rename nothing here without changing those writers.

/** A page of a source PDF as listed in the page list and placed into slots. */
export interface PageRef {
  /** 1-based page number; 0 for a generated blank back. */
  pageNo: number;
  /** Source PDF path as the backend reported it; "None" for a blank back. */
  filePath: string;
  widthMM: number;
  heightMM: number;
  /** The page's own rotation stored in the PDF (0, 90, 180, 270). */
  rotate: number;
  /** Backend label; begins with the page number, "blank" for a blank back. */
  label: string;
  /** A generated empty back (filePath "None", label "blank"). */
  isBlank?: boolean;
  /** A spine typeset from the front's text. */
  isAutoSpine?: boolean;
}

/** The three slots of every set. */
export type FaceSlot = "back" | "spine" | "front";
/** The flaps of a cover with flaps (coverForm "flaps"). */
type FlapSlot = "frontFlap" | "backFlap";
export type SlotType = FaceSlot | FlapSlot;

/** Slot order on screen and index into SetRecord.rotate. */
export const SLOT_TYPES: readonly FaceSlot[] = ["back", "spine", "front"];
export const SLOT_INDEX: Readonly<Record<FaceSlot, 0 | 1 | 2>> = { back: 0, spine: 1, front: 2 };
/** The flap slots, in the order the request lists them per set. */
export const FLAP_SLOTS: readonly FlapSlot[] = ["frontFlap", "backFlap"];
/** Every slot of a card with flaps, left to right on the sheet. */
export const FLAP_FORM_SLOTS: readonly SlotType[] = ["backFlap", "back", "spine", "front", "frontFlap"];

export function isFlapSlot(slot: SlotType): slot is FlapSlot {
  return slot === "frontFlap" || slot === "backFlap";
}

/**
 * The sheet's form: back | spine | front, or with a flap on each side, a
 * hardcover's case wrap (양장), or the dust jacket round that case (자켓).
 */
export type CoverForm = "plain" | "flaps" | "case" | "jacket";

import type { PrintSide } from "./paper";
import type { ExtraSection, SpineAllowances } from "./set_spine";

export type { PrintSide };

/** Text read off a front cover for a typeset spine. */
export interface FrontText {
  title: string;
  subtitle: string;
  date: string;
  organization: string;
}

/** One cover set: one sheet of the cover PDF, laid out back | spine | front. */
export interface SetRecord {
  front: PageRef | null;
  spine: PageRef | null;
  back: PageRef | null;
  /** Spine thickness in mm, one decimal. */
  thickness: number;
  /** Paper key of the paper table (normalised). */
  paperKey: string;
  /** Body pages of the book; 0 means not given. */
  pageCount: number;
  printSide: PrintSide;
  /** Paper and print side were fixed for this set; otherwise they follow the toolbar defaults. */
  bulkSettingsApplied: boolean;
  /** The thickness was typed rather than computed. */
  thicknessManual: boolean;
  /** Extra slot angles in degrees: [back, spine, front], each 0/90/180/270. */
  rotate: [number, number, number];
  /** The spine was typeset from the front's text. */
  spineAuto: boolean;
  autoSpineFields: FrontText | null;
  /** The book's ISBN for the barcode on the back cover; absent or "": no barcode. */
  isbn?: string;
  /** The 5-digit add-on (부가기호) printed beside the barcode; may be "". */
  isbnAddon?: string;
  /** The flap pages of a cover with flaps; absent or null: a white flap. */
  frontFlap?: PageRef | null;
  backFlap?: PageRef | null;
  /** The flaps' slot angles in degrees (absent: 0). */
  flapRotate?: { frontFlap: number; backFlap: number };
  /** The front is one page over the whole sheet (펼침면); the other slots are covered. */
  spread?: boolean;
  /** Body sections after the set's own pages (absent: none). */
  extraSections?: ExtraSection[];
  /** The set's own spine allowances; absent or null: the job's. */
  spineAllowances?: SpineAllowances | null;
}

/** A slot's page; a flap the record does not hold is empty. */
export function slotPage(set: SetRecord, slot: SlotType): PageRef | null {
  return set[slot] ?? null;
}

/** A slot's turn in degrees. */
export function slotAngle(set: SetRecord, slot: SlotType): number {
  return isFlapSlot(slot) ? (set.flapRotate?.[slot] ?? 0) : set.rotate[SLOT_INDEX[slot]];
}

export function setSlotAngle(set: SetRecord, slot: SlotType, angle: number): void {
  if (isFlapSlot(slot)) {
    set.flapRotate = { frontFlap: 0, backFlap: 0, ...set.flapRotate, [slot]: angle };
  } else {
    set.rotate[SLOT_INDEX[slot]] = angle;
  }
}

/** Slot move payload produced by dragging a filled slot. */
export interface SlotMove {
  setIndex: number;
  slotType: SlotType;
}

/** True for a generated or otherwise empty page (blank back, "None" path). */
export function isBlankPage(p: PageRef | null | undefined): boolean {
  return !!p && (p.isBlank === true || p.filePath === "None" || p.label === "blank");
}
