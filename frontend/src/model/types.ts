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

export type SlotType = "back" | "spine" | "front";

/** Slot order on screen and index into SetRecord.rotate. */
export const SLOT_TYPES: readonly SlotType[] = ["back", "spine", "front"];
export const SLOT_INDEX: Readonly<Record<SlotType, 0 | 1 | 2>> = { back: 0, spine: 1, front: 2 };

import type { PrintSide } from "./paper";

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
