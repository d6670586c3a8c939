// The one table of output setting defaults. The fields start from it, and
// every reader of a typed or loaded setting falls back to it: the cover
// request, the settings document and the application configuration.

import { defaultCaseTexts } from "./case_fields";
import type { OutputFieldValues } from "./cover_request";

export const OUTPUT_DEFAULTS = {
  bleed: 0,
  cropMark: true,
  cropGap: 3,
  paperSize: false,
  paperW: 470,
  paperH: 315,
  topMargin: 3,
  rightMargin: 5,
  spineX: 0,
  spineY: 0,
  pageCrop: false,
  cropW: 210,
  cropH: 297,
  upload: false,
  uploadPerSet: false,
  pdfx: false,
  coverForm: "plain",
  flapFront: 90,
  flapBack: 90,
} as const;

/** The crop mark look: line width in pt, length and gap to the page in mm. */
export const CROP_MARK_DEFAULTS = { width: 0.5, len: 3, gap: OUTPUT_DEFAULTS.cropGap } as const;

/** The fields' values before anything is typed or loaded. */
export function defaultFieldValues(): OutputFieldValues {
  const d = OUTPUT_DEFAULTS;
  return {
    bleed: d.bleed.toFixed(1),
    cropMark: d.cropMark,
    cropGap: String(d.cropGap),
    paperSize: d.paperSize,
    paperW: String(d.paperW),
    paperH: String(d.paperH),
    topMargin: String(d.topMargin),
    rightMargin: String(d.rightMargin),
    spineX: String(d.spineX),
    spineY: String(d.spineY),
    pageCrop: d.pageCrop,
    cropW: String(d.cropW),
    cropH: String(d.cropH),
    upload: d.upload,
    uploadPerSet: d.uploadPerSet,
    pdfx: d.pdfx,
    coverForm: d.coverForm,
    flapFront: String(d.flapFront),
    flapBack: String(d.flapBack),
    caseTexts: defaultCaseTexts(),
  };
}
