// Builds the cover request that the backend turns into a cover PDF, from
// the cover sets and the output settings.

import { caseNumbers, coverFormOr, formHasFlaps, type CaseNumbers, type CaseTexts } from "./case_fields";
import { blankBack } from "../model/records";
import { slotAngle, type CoverForm, type FrontText, type PageRef, type SetRecord } from "../model/types";
import { currentFrontText, rememberFrontText } from "../model/front_text_owner";
import { readNumberOr } from "../model/read_number";
import { coverSets, leftOutNotice } from "../sets/front_fill";
import { CROP_MARK_DEFAULTS, OUTPUT_DEFAULTS as D } from "./output_defaults";
import { barcodeOf } from "../model/barcode_fields";
import { hasSpineDetail, spineSpecOf } from "../model/set_spine";
import type { SpineSpec } from "../model/spine";

/** A computed thickness of a set whose spine is more than its body travels as its make-up. */
function spineOf(set: SetRecord): SpineSpec | null {
  return !set.thicknessManual && set.pageCount > 0 && hasSpineDetail(set) ? spineSpecOf(set) : null;
}

/** One page of a cover set, as the backend reads it. */
interface CoverPageItem {
  /** The page number in its file; 0 for an empty slot or a blank back. */
  pageNo: number;
  /** The page's label; older readers of the request take the number from it. */
  pageLabel: string;
  widthMM: number;
  heightMM: number;
  rotate: number;
  filePath: string;
  autoTitle?: string;
  autoSubtitle?: string;
  autoDate?: string;
  autoOrganization?: string;
  /** In a front slot: one page over the whole sheet. */
  spread?: boolean;
}

export interface CoverParams extends CaseNumbers {
  coverPages: CoverPageItem[];
  /** "plain" (back | spine | front), "flaps" (with a flap on each side), "case" or "jacket". */
  coverForm: CoverForm;
  flapFrontMM: number;
  flapBackMM: number;
  /** Two per set, front flap then back flap; a blank item is a white flap. */
  flapPages: CoverPageItem[];
  paperWidth: number;
  paperHeight: number;
  topMargin: number;
  rightMargin: number;
  bleed: number;
  thickness: number;
  thicknesses: number[];
  /** Each set's ISBN barcode, by set index ("" isbn: none). */
  barcodes: { isbn: string; addon: string }[];
  /**
   * By set index, the spine make-up the backend computes the set's
   * width from (null: the thickness as sent); only when some set has one.
   */
  spines?: (SpineSpec | null)[];
  cropWidth: number;
  cropHeight: number;
  spineOffsetX: number;
  spineOffsetY: number;
  cropGap: number;
  usePaperSize: boolean;
  useCropMark: boolean;
  usePageCrop: boolean;
  rotate1: number;
  rotate2: number;
  rotate3: number;
  cropMarkWidth: number;
  cropMarkLen: number;
  cropMarkGap: number;
  /** Sheets of exactly trim + bleed, without marks, margins or paper size. */
  uploadMode: boolean;
  /** In upload mode, one file per set instead of one file of all sets. */
  uploadFilePerSet: boolean;
  /** "x4": a PDF/X-4 file; "": an ordinary PDF. */
  pdfx: "x4" | "";
  /** The press's CMYK output profile of a PDF/X file; "": the default. */
  pdfxProfile: string;
  /** Number of sets; read by the print flow only (the backend ignores it). */
  setCount: number;
  /** Preflight's total ink limit in percent (absent: the backend's default); see ink_limit.ts. */
  inkLimitPercent?: number;
}

/** The output settings as their fields hold them (texts as typed). */
export interface OutputFieldValues {
  bleed: string;
  cropMark: boolean;
  cropGap: string;
  paperSize: boolean;
  paperW: string;
  paperH: string;
  topMargin: string;
  rightMargin: string;
  spineX: string;
  spineY: string;
  pageCrop: boolean;
  cropW: string;
  cropH: string;
  /** Upload mode (absent: off). */
  upload?: boolean;
  /** Upload mode's one file per set (absent: one file of all sets). */
  uploadPerSet?: boolean;
  /** PDF/X-4 output (absent: off). */
  pdfx?: boolean;
  /** The sheet's form (absent: plain) and its flaps' widths as typed. */
  coverForm?: CoverForm;
  flapFront?: string;
  flapBack?: string;
  /** The case parameters as typed (absent: the defaults). */
  caseTexts?: Partial<CaseTexts>;
}

/** The crop mark look kept in the held configuration. */
export interface CropMarkConfig {
  cropMarkWidth?: number;
  cropMarkLen?: number;
  /** The press's CMYK output profile of PDF/X covers ("" or absent: the default). */
  pdfxProfile?: string;
}

interface CoverRequestInput {
  sets: SetRecord[];
  fields: OutputFieldValues;
  config: CropMarkConfig | null;
  /** A set record to use when there are no sets. */
  freshSet: () => SetRecord;
  /** Shows a notice (the sets left out because they hold no page). */
  notice?: (text: string) => void;
  /** The front text of a set's front; called for fronts without stored text. */
  readFrontText: (set: SetRecord) => Promise<FrontText | null>;
}

/** A page label as the backend wants it: the page's own, or its number padded to five digits. */
function pageLabelOf(p: PageRef): string {
  if (p.label) return p.label;
  return String(Math.max(0, Math.trunc(p.pageNo || 0))).padStart(5, "0");
}

function itemFromPage(p: PageRef | null, angle: number, text: FrontText | null): CoverPageItem {
  const item: CoverPageItem = p
    ? {
        pageNo: Math.max(0, Math.trunc(p.pageNo || 0)),
        pageLabel: pageLabelOf(p),
        widthMM: p.widthMM || 210,
        heightMM: p.heightMM || 297,
        rotate: angle,
        filePath: p.filePath || "None",
      }
    : { pageNo: 0, pageLabel: "blank", widthMM: 210, heightMM: 297, rotate: angle, filePath: "None" };
  if (text) {
    item.autoTitle = text.title ?? "";
    item.autoSubtitle = text.subtitle ?? "";
    item.autoDate = text.date ?? "";
    item.autoOrganization = text.organization ?? "";
  }
  return item;
}

/**
 * The back a spread set sends when its back slot is empty: a blank page of
 * the face size the spread itself implies, so that the sheet is the spread's
 * own size (the faces are what the spread leaves after the spine and flaps).
 */
function spreadBack(set: SetRecord, bleed: number, flaps: number): PageRef | null {
  const p = set.front;
  if (!p || !(p.widthMM > 0) || !(p.heightMM > 0)) return null;
  const turned = slotAngle(set, "front") % 180 !== 0;
  const w = turned ? p.heightMM : p.widthMM;
  const h = turned ? p.widthMM : p.heightMM;
  const face = (w - 2 * bleed - Math.max(0, set.thickness) - flaps) / 2 + 2 * bleed;
  if (!(face > 0)) return null;
  return { ...blankBack(null), widthMM: Math.round(face * 1000) / 1000, heightMM: h };
}

function nonZeroOr(n: number | undefined, fallback: number): number {
  return typeof n === "number" && Number.isFinite(n) && n !== 0 ? n : fallback;
}

/**
 * Builds the request from the sets shown, in their order; a set that holds
 * no page is left out and named in a notice, unless no set holds one (a
 * blank cover). Fronts without stored front text are read first, all at
 * once, and their text stored in the set, so the backend can typeset spines that
 * the interface did not.
 */
export async function buildCoverRequest(input: CoverRequestInput): Promise<CoverParams> {
  const { kept, leftOut } = coverSets(input.sets);
  const sets = kept.length ? kept : [input.freshSet()];
  if (leftOut.length > 0) input.notice?.(leftOutNotice(leftOut));
  const coverPages: CoverPageItem[] = [];
  const flapPages: CoverPageItem[] = [];
  const f = input.fields;
  const coverForm: CoverForm = coverFormOr(f.coverForm);
  const flaps = formHasFlaps(coverForm);
  const flapFrontMM = flaps ? readNumberOr(f.flapFront ?? "", D.flapFront) : 0;
  const flapBackMM = flaps ? readNumberOr(f.flapBack ?? "", D.flapBack) : 0;
  const bleed = readNumberOr(f.bleed, D.bleed);
  const thicknesses: number[] = [];
  const barcodes: { isbn: string; addon: string }[] = [];
  // All at once: the backend reads the fronts in parallel.
  await Promise.all(
    sets
      .filter((set) => set.front && !currentFrontText(set))
      .map(async (set) => {
        try {
          const read = await input.readFrontText(set);
          set.autoSpineFields = read && set.front ? rememberFrontText(read, set.front) : null;
        } catch (err) {
          console.warn("[cover] front text not read:", err);
        }
      }),
  );
  for (const set of sets) {
    const text = currentFrontText(set);
    const [backAngle, spineAngle, frontAngle] = set.rotate;
    const front = itemFromPage(set.front, frontAngle, text);
    const spread = set.spread === true && !!set.front;
    if (spread) front.spread = true;
    coverPages.push(front);
    // A typeset spine is made upright for its slot: turned, its lines would
    // fall outside the spine.
    coverPages.push(itemFromPage(set.spine, set.spine?.isAutoSpine ? 0 : spineAngle, text));
    const emptyBack = (spread && spreadBack(set, bleed, flapFrontMM + flapBackMM)) || blankBack(set.front);
    coverPages.push(itemFromPage(set.back ?? emptyBack, spread && !set.back ? 0 : backAngle, null));
    if (flaps) {
      flapPages.push(itemFromPage(set.frontFlap ?? null, slotAngle(set, "frontFlap"), null));
      flapPages.push(itemFromPage(set.backFlap ?? null, slotAngle(set, "backFlap"), null));
    }
    thicknesses.push(set.thickness);
    barcodes.push(barcodeOf(set));
  }
  const spines = sets.map(spineOf);
  const cropGap = readNumberOr(f.cropGap, D.cropGap);
  const first = sets[0];
  return {
    coverPages,
    coverForm,
    flapFrontMM,
    flapBackMM,
    flapPages,
    ...caseNumbers(f.caseTexts),
    paperWidth: readNumberOr(f.paperW, D.paperW),
    paperHeight: readNumberOr(f.paperH, D.paperH),
    topMargin: readNumberOr(f.topMargin, D.topMargin),
    rightMargin: readNumberOr(f.rightMargin, D.rightMargin),
    bleed,
    thickness: nonZeroOr(first.thickness, 10),
    thicknesses,
    barcodes,
    ...(spines.some((s) => s !== null) ? { spines } : {}),
    cropWidth: readNumberOr(f.cropW, D.cropW),
    cropHeight: readNumberOr(f.cropH, D.cropH),
    spineOffsetX: readNumberOr(f.spineX, D.spineX),
    spineOffsetY: readNumberOr(f.spineY, D.spineY),
    cropGap,
    usePaperSize: f.paperSize,
    useCropMark: f.cropMark,
    usePageCrop: f.pageCrop,
    // Every item carries its own slot's angle. The set-wide angles stay 0:
    // the backend gives them to every item whose own angle is 0, which would
    // turn a later set's upright page by the first set's angle.
    rotate1: 0,
    rotate2: 0,
    rotate3: 0,
    cropMarkWidth: nonZeroOr(input.config?.cropMarkWidth, CROP_MARK_DEFAULTS.width),
    cropMarkLen: nonZeroOr(input.config?.cropMarkLen, CROP_MARK_DEFAULTS.len),
    cropMarkGap: cropGap,
    uploadMode: f.upload === true,
    uploadFilePerSet: f.upload === true && f.uploadPerSet === true,
    pdfx: f.pdfx === true ? "x4" : "",
    pdfxProfile: f.pdfx === true ? (input.config?.pdfxProfile ?? "") : "",
    setCount: sets.length,
  };
}
