// The application configuration as the output controls see it: which
// controls it fills at start and what goes back when it is saved.

import { readNumberOr } from "../model/read_number";
import type { CoverForm } from "../model/types";
import { caseTextsFrom, isCoverForm, type CaseTexts } from "./case_fields";
import { CROP_MARK_DEFAULTS } from "./output_defaults";

/** The backend's configuration record (JSON keys). */
export interface AppConfig {
  programName?: string;
  winX?: number;
  winY?: number;
  chkPaper?: boolean;
  chkCropMark?: boolean;
  paperWidth?: string;
  paperHeight?: string;
  topMargin?: string;
  rightMargin?: string;
  cropW?: string;
  cropH?: string;
  cropMarkWidth?: number;
  cropMarkLen?: number;
  cropMarkGap?: number;
  uploadMode?: boolean;
  uploadFilePerSet?: boolean;
  pdfx?: boolean;
  /** The press's CMYK output profile (an ICC file); "" or absent: the default. */
  pdfxProfile?: string;
  /** Preflight's total ink limit in percent (absent: the default). */
  inkLimitPercent?: number;
  coverForm?: string;
  flapFrontMM?: string;
  flapBackMM?: string;
  /** The case parameters as typed (boardMM, squareMM, ...). */
  boardMM?: string;
  squareMM?: string;
  jointMM?: string;
  turnInMM?: string;
  spineExtraMM?: string;
  easeMM?: string;
}

/** The controls that the configuration fills and is saved from. */
export interface ConfigControls {
  paperW: string;
  paperH: string;
  topMargin: string;
  rightMargin: string;
  cropW: string;
  cropH: string;
  cropMark: boolean;
  paperSize: boolean;
  cropGap: string;
  upload: boolean;
  uploadPerSet: boolean;
  pdfx: boolean;
  coverForm: CoverForm;
  flapFront: string;
  flapBack: string;
  caseTexts: CaseTexts;
}

/** The controls after a loaded configuration was put into them. */
export function controlsFromConfig(config: AppConfig, current: ConfigControls): ConfigControls {
  const text = (v: string | undefined, old: string) => (typeof v === "string" && v !== "" ? v : old);
  return {
    paperW: text(config.paperWidth, current.paperW),
    paperH: text(config.paperHeight, current.paperH),
    topMargin: text(config.topMargin, current.topMargin),
    rightMargin: text(config.rightMargin, current.rightMargin),
    cropW: text(config.cropW, current.cropW),
    cropH: text(config.cropH, current.cropH),
    cropMark: typeof config.chkCropMark === "boolean" ? config.chkCropMark : current.cropMark,
    paperSize: typeof config.chkPaper === "boolean" ? config.chkPaper : current.paperSize,
    cropGap: config.cropMarkGap ? String(config.cropMarkGap) : current.cropGap,
    upload: typeof config.uploadMode === "boolean" ? config.uploadMode : current.upload,
    uploadPerSet: typeof config.uploadFilePerSet === "boolean" ? config.uploadFilePerSet : current.uploadPerSet,
    pdfx: typeof config.pdfx === "boolean" ? config.pdfx : current.pdfx,
    coverForm: isCoverForm(config.coverForm) ? config.coverForm : current.coverForm,
    flapFront: text(config.flapFrontMM, current.flapFront),
    flapBack: text(config.flapBackMM, current.flapBack),
    caseTexts: caseTextsFrom(config as Record<string, unknown>, current.caseTexts),
  };
}

/** The configuration to save: the held record with the controls' values; the rest as loaded. */
export function configFromControls(held: AppConfig | null, c: ConfigControls): AppConfig {
  return {
    ...(held ?? {}),
    programName: "Quarvel#",
    paperWidth: c.paperW,
    paperHeight: c.paperH,
    topMargin: c.topMargin,
    rightMargin: c.rightMargin,
    cropW: c.cropW,
    cropH: c.cropH,
    chkCropMark: c.cropMark,
    chkPaper: c.paperSize,
    cropMarkGap: readNumberOr(c.cropGap, CROP_MARK_DEFAULTS.gap),
    uploadMode: c.upload,
    uploadFilePerSet: c.uploadPerSet,
    pdfx: c.pdfx,
    coverForm: c.coverForm,
    flapFrontMM: c.flapFront,
    flapBackMM: c.flapBack,
    ...c.caseTexts,
  };
}

/** What the crop mark dialog shows for a held configuration (0 meaning the default). */
export function cropMarkInputs(held: AppConfig): { width: number; len: number; gap: number } {
  return {
    width: held.cropMarkWidth || CROP_MARK_DEFAULTS.width,
    len: held.cropMarkLen || CROP_MARK_DEFAULTS.len,
    gap: held.cropMarkGap || CROP_MARK_DEFAULTS.gap,
  };
}

/** The held configuration after "저장" in the crop mark dialog. */
export function withCropMarks(held: AppConfig | null, width: string, len: string, gap: string): AppConfig {
  return {
    ...(held ?? {}),
    cropMarkWidth: readNumberOr(width, CROP_MARK_DEFAULTS.width),
    cropMarkLen: readNumberOr(len, CROP_MARK_DEFAULTS.len),
    cropMarkGap: readNumberOr(gap, CROP_MARK_DEFAULTS.gap),
  };
}
