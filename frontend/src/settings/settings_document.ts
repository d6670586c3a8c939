// The contents of a settings document: the "ui" object and the "sets" list
// built from the window, and what a loaded document gives back. Pure, so
// every member can be tested; settings_area.ts applies the results.

import { caseNumbers, caseTextsFrom, coverFormOr, defaultCaseTexts, type CaseNumbers } from "../output/case_fields";
import type { CropMarkConfig, OutputFieldValues } from "../output/cover_request";
import { CROP_MARK_DEFAULTS, OUTPUT_DEFAULTS as D } from "../output/output_defaults";
import { normalizePaperKey } from "../model/paper";
import { readNumberOr } from "../model/read_number";
import { freshSet, type FreshSetSeed, type PaperDefaults } from "../model/records";
import { defaultThicknessValue, parsePageCount } from "../model/thickness";
import { slotAngle, type CoverForm, type PageRef, type PrintSide, type SetRecord } from "../model/types";
import { isPlain, soundAllowances, type ExtraSection, type SpineAllowances } from "../model/set_spine";
import { stocksUsed, type DocumentStock } from "./document_stocks";

const SETTINGS_KIND = "quarvel-settings";
const SETTINGS_VERSION = 1;

/** What a document is built from. */
export interface WindowState {
  fields: OutputFieldValues;
  /** The default thickness that seeds fresh sets. */
  defaultThickness: number;
  /** The print side of older documents; no control shows it. */
  legacyPrintSide: PrintSide;
  /** The held configuration's crop mark look (null when none is held). */
  heldConfig: CropMarkConfig | null;
  defaults: PaperDefaults;
  selected: number;
  sets: readonly SetRecord[];
  /** The job's spine allowances (absent: the plain ones). */
  spineAllowances?: SpineAllowances;
}

interface UiObject extends CaseNumbers {
  thickness: number;
  bleed: number;
  cropGap: number;
  useCropMark: boolean;
  printSide: PrintSide;
  paperWidth: number;
  paperHeight: number;
  topMargin: number;
  rightMargin: number;
  spineOffsetX: number;
  spineOffsetY: number;
  cropWidth: number;
  cropHeight: number;
  usePaperSize: boolean;
  usePageCrop: boolean;
  cropMarkWidth: number;
  cropMarkLen: number;
  cropMarkGap: number;
  defaultPrintSide: PrintSide;
  defaultPaperKey: string;
  selectedSetIdx: number;
  uploadMode: boolean;
  uploadFilePerSet: boolean;
  /** "x4": PDF/X-4 output, as the cover request names it; "": off. */
  pdfx: "x4" | "";
  coverForm: CoverForm;
  flapFrontMM: number;
  flapBackMM: number;
  /** The job's spine allowances, when they add anything. */
  spineAllowances?: SpineAllowances;
  /** The library's stocks the document uses beyond the fixed eight. */
  paperStocks?: DocumentStock[];
}

interface PageEntry {
  pageNo: number;
  filePath: string;
  widthMM: number;
  heightMM: number;
  rotate: number;
  label: string;
  isAutoSpine: boolean;
}

interface SetEntry {
  thickness: number;
  paperKey: string;
  pageCount: number;
  printSide: PrintSide;
  bulkSettingsApplied: boolean;
  thicknessManual: boolean;
  rotate: number[];
  front: PageEntry | null;
  spine: PageEntry | null;
  back: PageEntry | null;
  isbn: string;
  isbnAddon: string;
  frontFlap: PageEntry | null;
  backFlap: PageEntry | null;
  /** The flaps' angles: [front flap, back flap]. */
  flapRotate: number[];
  spread: boolean;
  extraSections?: ExtraSection[];
  spineAllowances?: SpineAllowances;
}

interface SettingsDocument {
  kind: string;
  version: number;
  savedAt: string;
  ui: UiObject;
  sets: SetEntry[];
}

function nonZeroOr(n: number | undefined, fallback: number): number {
  return typeof n === "number" && Number.isFinite(n) && n !== 0 ? n : fallback;
}

export function buildUiObject(w: WindowState): UiObject {
  const f = w.fields;
  const cropGap = readNumberOr(f.cropGap, D.cropGap);
  return {
    thickness: defaultThicknessValue(w.defaultThickness),
    bleed: readNumberOr(f.bleed, D.bleed),
    cropGap,
    useCropMark: f.cropMark,
    printSide: w.legacyPrintSide === "single" ? "single" : "double",
    paperWidth: readNumberOr(f.paperW, D.paperW),
    paperHeight: readNumberOr(f.paperH, D.paperH),
    topMargin: readNumberOr(f.topMargin, D.topMargin),
    rightMargin: readNumberOr(f.rightMargin, D.rightMargin),
    spineOffsetX: readNumberOr(f.spineX, D.spineX),
    spineOffsetY: readNumberOr(f.spineY, D.spineY),
    cropWidth: readNumberOr(f.cropW, D.cropW),
    cropHeight: readNumberOr(f.cropH, D.cropH),
    usePaperSize: f.paperSize,
    usePageCrop: f.pageCrop,
    cropMarkWidth: nonZeroOr(w.heldConfig?.cropMarkWidth, CROP_MARK_DEFAULTS.width),
    cropMarkLen: nonZeroOr(w.heldConfig?.cropMarkLen, CROP_MARK_DEFAULTS.len),
    cropMarkGap: cropGap,
    defaultPrintSide: w.defaults.printSide,
    defaultPaperKey: w.defaults.paperKey,
    selectedSetIdx: w.selected,
    uploadMode: f.upload === true,
    uploadFilePerSet: f.uploadPerSet === true,
    pdfx: f.pdfx === true ? "x4" : "",
    coverForm: coverFormOr(f.coverForm),
    flapFrontMM: readNumberOr(f.flapFront ?? "", D.flapFront),
    flapBackMM: readNumberOr(f.flapBack ?? "", D.flapBack),
    ...caseNumbers(f.caseTexts),
    ...spineMembers(w),
  };
}

/** The job's allowances and the stocks in use, written only when there are any. */
function spineMembers(w: WindowState): Pick<UiObject, "spineAllowances" | "paperStocks"> {
  const job = w.spineAllowances ?? soundAllowances(null);
  const out: Pick<UiObject, "spineAllowances" | "paperStocks"> = {};
  if (!isPlain(job)) out.spineAllowances = { ...job };
  const stocks = stocksUsed(w.sets, w.defaults.paperKey, job);
  if (stocks.length) out.paperStocks = stocks;
  return out;
}

function pageEntry(p: PageRef | null): PageEntry | null {
  if (!p) return null;
  return {
    pageNo: p.pageNo ?? 0,
    filePath: p.filePath ?? "",
    widthMM: p.widthMM ?? 210,
    heightMM: p.heightMM ?? 297,
    rotate: p.rotate ?? 0,
    label: p.label ?? "",
    isAutoSpine: p.isAutoSpine === true,
  };
}

function buildSetEntry(set: SetRecord, defaults: PaperDefaults): SetEntry {
  return {
    thickness: set.thickness || 10,
    paperKey: set.paperKey || defaults.paperKey,
    pageCount: set.pageCount,
    printSide: set.printSide || defaults.printSide,
    bulkSettingsApplied: set.bulkSettingsApplied === true,
    thicknessManual: set.thicknessManual === true,
    rotate: [...set.rotate],
    front: pageEntry(set.front),
    spine: pageEntry(set.spine),
    back: pageEntry(set.back),
    isbn: set.isbn ?? "",
    isbnAddon: set.isbnAddon ?? "",
    frontFlap: pageEntry(set.frontFlap ?? null),
    backFlap: pageEntry(set.backFlap ?? null),
    flapRotate: [slotAngle(set, "frontFlap"), slotAngle(set, "backFlap")],
    spread: set.spread === true,
    ...(set.extraSections?.length ? { extraSections: set.extraSections.map((x) => ({ ...x })) } : {}),
    ...(set.spineAllowances ? { spineAllowances: { ...set.spineAllowances } } : {}),
  };
}

/** The whole document; `now` gives "savedAt" in UTC with milliseconds. */
export function buildSettingsDocument(w: WindowState, now: Date): SettingsDocument {
  return {
    kind: SETTINGS_KIND,
    version: SETTINGS_VERSION,
    savedAt: now.toISOString(),
    ui: buildUiObject(w),
    sets: w.sets.map((s) => buildSetEntry(s, w.defaults)),
  };
}

// ---- Reading a loaded document ----

type Loose = Record<string, unknown>;

function isObject(v: unknown): v is Loose {
  return typeof v === "object" && v !== null && !Array.isArray(v);
}

function isNumber(v: unknown): v is number {
  return typeof v === "number" && Number.isFinite(v);
}

/** A number member as its field's text; the default when missing or not a number. */
function fieldText(v: unknown, fallback: number): string {
  return String(isNumber(v) ? v : fallback);
}

/** A member read as a number, with the default for 0 or no number. */
function numberOr(v: unknown, fallback: number): number {
  const n = typeof v === "string" && v.trim() !== "" ? Number(v) : v;
  return isNumber(n) && n !== 0 ? n : fallback;
}

/** True when the document names a kind other than ours; no kind is ours. */
export function isForeignDocument(doc: unknown): boolean {
  if (!isObject(doc)) return false;
  const kind = doc.kind;
  return kind !== undefined && kind !== null && kind !== "" && kind !== SETTINGS_KIND;
}

/** What a loaded "ui" object sets. Members that are absent leave their control alone where the rules say so. */
interface UiApplied {
  defaultThickness: number;
  /** Every numeric field as text, and the check boxes that were present. */
  fields: Partial<OutputFieldValues>;
  legacyPrintSide: PrintSide;
  /** The crop mark members that were present. */
  cropMarks: { cropMarkWidth?: number; cropMarkLen?: number; cropMarkGap?: number };
  /** Toolbar defaults that were given. */
  defaults: Partial<PaperDefaults>;
  selectedSetIdx: number;
  /** The job's spine allowances (the plain ones when the document gives none). */
  spineAllowances: SpineAllowances;
}

export function readUiObject(raw: unknown): UiApplied {
  const ui = isObject(raw) ? raw : {};
  const gapSource = ui.cropGap === undefined || ui.cropGap === null ? ui.cropMarkGap : ui.cropGap;
  const fields: Partial<OutputFieldValues> = {
    bleed: fieldText(ui.bleed, D.bleed),
    cropGap: fieldText(gapSource, D.cropGap),
    paperW: fieldText(ui.paperWidth, D.paperW),
    paperH: fieldText(ui.paperHeight, D.paperH),
    topMargin: fieldText(ui.topMargin, D.topMargin),
    rightMargin: fieldText(ui.rightMargin, D.rightMargin),
    spineX: fieldText(ui.spineOffsetX, D.spineX),
    spineY: fieldText(ui.spineOffsetY, D.spineY),
    cropW: fieldText(ui.cropWidth, D.cropW),
    cropH: fieldText(ui.cropHeight, D.cropH),
  };
  const present = (v: unknown) => v !== undefined && v !== null;
  if (present(ui.useCropMark)) fields.cropMark = !!ui.useCropMark;
  if (present(ui.usePaperSize)) fields.paperSize = !!ui.usePaperSize;
  if (present(ui.usePageCrop)) fields.pageCrop = !!ui.usePageCrop;
  // Documents from before upload mode leave it as it is.
  if (present(ui.uploadMode)) fields.upload = !!ui.uploadMode;
  if (present(ui.uploadFilePerSet)) fields.uploadPerSet = !!ui.uploadFilePerSet;
  // Documents from before PDF/X output leave it as it is.
  if (present(ui.pdfx)) fields.pdfx = ui.pdfx === "x4";
  // Documents from before covers with flaps are plain, with the default flaps.
  fields.coverForm = coverFormOr(ui.coverForm);
  fields.flapFront = fieldText(ui.flapFrontMM, D.flapFront);
  fields.flapBack = fieldText(ui.flapBackMM, D.flapBack);
  // Documents from before the case forms take the default case.
  fields.caseTexts = caseTextsFrom(ui, defaultCaseTexts());

  const cropMarks: UiApplied["cropMarks"] = {};
  if (present(ui.cropMarkWidth)) cropMarks.cropMarkWidth = numberOr(ui.cropMarkWidth, CROP_MARK_DEFAULTS.width);
  if (present(ui.cropMarkLen)) cropMarks.cropMarkLen = numberOr(ui.cropMarkLen, CROP_MARK_DEFAULTS.len);
  if (present(ui.cropMarkGap)) cropMarks.cropMarkGap = numberOr(ui.cropMarkGap, CROP_MARK_DEFAULTS.gap);

  const defaults: Partial<PaperDefaults> = {};
  if (ui.defaultPrintSide === "single" || ui.defaultPrintSide === "double") defaults.printSide = ui.defaultPrintSide;
  if (typeof ui.defaultPaperKey === "string" && ui.defaultPaperKey !== "") {
    defaults.paperKey = normalizePaperKey(ui.defaultPaperKey);
  }

  return {
    defaultThickness: isNumber(ui.thickness) ? ui.thickness : 10,
    fields,
    legacyPrintSide: ui.printSide === "single" ? "single" : "double",
    cropMarks,
    defaults,
    selectedSetIdx: isNumber(ui.selectedSetIdx) ? Math.trunc(ui.selectedSetIdx) : 0,
    spineAllowances: soundAllowances(isObject(ui.spineAllowances) ? ui.spineAllowances : null),
  };
}

/** A slot's page from a page entry: a copy when it names a file, else empty. */
function pageFromEntry(raw: unknown): PageRef | null {
  if (!isObject(raw) || typeof raw.filePath !== "string" || raw.filePath === "") return null;
  const page: PageRef = {
    pageNo: isNumber(raw.pageNo) ? raw.pageNo : 0,
    filePath: raw.filePath,
    widthMM: isNumber(raw.widthMM) ? raw.widthMM : 210,
    heightMM: isNumber(raw.heightMM) ? raw.heightMM : 297,
    rotate: isNumber(raw.rotate) ? raw.rotate : 0,
    label: typeof raw.label === "string" ? raw.label : "",
  };
  if (raw.filePath === "None") page.isBlank = true;
  if (raw.isAutoSpine === true) page.isAutoSpine = true;
  return page;
}

function quarterTurns(raw: unknown): [number, number, number] {
  const list = Array.isArray(raw) ? raw.slice(0, 3) : [];
  const out: [number, number, number] = [0, 0, 0];
  list.forEach((v, i) => {
    out[i] = isNumber(v) ? ((v % 360) + 360) % 360 : 0;
  });
  return out;
}

/** A set record from one entry of the sets list, on a fresh record from `seed`. */
function setFromEntry(entry: unknown, seed: FreshSetSeed): SetRecord {
  const set = freshSet(seed);
  const raw: Loose = isObject(entry) ? entry : {};
  if (isNumber(raw.thickness) && raw.thickness !== 0) set.thickness = raw.thickness;
  if (raw.paperKey !== undefined && raw.paperKey !== null) set.paperKey = normalizePaperKey(raw.paperKey);
  set.pageCount = parsePageCount(raw.pageCount);
  set.printSide = raw.printSide === "single" ? "single" : "double";
  set.bulkSettingsApplied = !!raw.bulkSettingsApplied;
  set.thicknessManual = !!raw.thicknessManual;
  set.rotate = quarterTurns(raw.rotate);
  set.isbn = typeof raw.isbn === "string" ? raw.isbn : "";
  set.isbnAddon = typeof raw.isbnAddon === "string" ? raw.isbnAddon : "";
  set.front = pageFromEntry(raw.front);
  set.spine = pageFromEntry(raw.spine);
  set.back = pageFromEntry(raw.back);
  set.frontFlap = pageFromEntry(raw.frontFlap);
  set.backFlap = pageFromEntry(raw.backFlap);
  const [frontFlapAngle, backFlapAngle] = quarterTurns(raw.flapRotate);
  set.flapRotate = { frontFlap: frontFlapAngle, backFlap: backFlapAngle };
  set.spread = raw.spread === true && set.front !== null;
  set.spineAuto = !!raw.spineAuto || set.spine?.isAutoSpine === true;
  if (Array.isArray(raw.extraSections)) {
    set.extraSections = raw.extraSections.filter(isObject).map((x) => ({
      pageCount: parsePageCount(x.pageCount),
      paperKey: normalizePaperKey(x.paperKey),
      printSide: x.printSide === "single" ? "single" : "double",
    }));
  }
  if (isObject(raw.spineAllowances)) set.spineAllowances = soundAllowances(raw.spineAllowances);
  return set;
}

/** The sets of a loaded list and the selected set (clamped; 0 when there are none). */
export function readSetsList(raw: unknown, selectedSetIdx: number, seed: FreshSetSeed): { sets: SetRecord[]; selected: number } {
  if (!Array.isArray(raw)) return { sets: [], selected: 0 };
  const sets = raw.map((entry) => setFromEntry(entry, seed));
  const selected = sets.length ? Math.max(0, Math.min(selectedSetIdx, sets.length - 1)) : 0;
  return { sets, selected };
}

/** Distinct source files of the slots, in set order and front, spine, back, flaps; never the blank marker. */
export function referencedFiles(sets: readonly SetRecord[]): string[] {
  const out: string[] = [];
  for (const set of sets) {
    for (const page of [set.front, set.spine, set.back, set.frontFlap, set.backFlap]) {
      const path = page?.filePath;
      if (path && path !== "None" && !out.includes(path)) out.push(path);
    }
  }
  return out;
}
