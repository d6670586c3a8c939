// The output controls read as texts, and the part of them that the
// application configuration fills and is saved from.

import type { OutputElements } from "../dom";
import type { ConfigControls } from "./app_config";
import { CASE_FIELDS, caseFieldShown, coverFormOr, formHasFlaps, type CaseTexts } from "./case_fields";
import type { OutputFieldValues } from "./cover_request";
import { showUploadMode } from "./upload_controls";

/** The flap widths show for a form with flaps, the case parameters for 양장 and 자켓. */
export function showFlapFields(el: OutputElements): void {
  const form = coverFormOr(el.selCoverForm.value);
  const show = (field: HTMLInputElement, shown: boolean) => {
    const label = field.closest("label");
    if (label) label.hidden = !shown;
  };
  for (const field of [el.txtFlapFront, el.txtFlapBack]) show(field, formHasFlaps(form));
  for (const f of CASE_FIELDS) show(el.txtCase[f.key], caseFieldShown(form, f.jacket));
}

function readCaseTexts(el: OutputElements): CaseTexts {
  return Object.fromEntries(CASE_FIELDS.map((f) => [f.key, el.txtCase[f.key].value])) as CaseTexts;
}

function writeCaseTexts(el: OutputElements, texts: Partial<CaseTexts> | undefined): void {
  for (const f of CASE_FIELDS) {
    const text = texts?.[f.key];
    if (text !== undefined) el.txtCase[f.key].value = text;
  }
}

/** Every output field as typed. */
export function readOutputFields(el: OutputElements): OutputFieldValues {
  return {
    bleed: el.txtBleed.value,
    cropMark: el.chkCropMark.checked,
    cropGap: el.txtCropGap.value,
    paperSize: el.chkPaperSize.checked,
    paperW: el.txtPaperW.value,
    paperH: el.txtPaperH.value,
    topMargin: el.txtTopMargin.value,
    rightMargin: el.txtRightMargin.value,
    spineX: el.txtSpineX.value,
    spineY: el.txtSpineY.value,
    pageCrop: el.chkPageCrop.checked,
    cropW: el.txtCropW.value,
    cropH: el.txtCropH.value,
    upload: el.chkUpload.checked,
    uploadPerSet: el.selUploadFiles.value === "perSet",
    pdfx: el.chkPdfx.checked,
    coverForm: coverFormOr(el.selCoverForm.value),
    flapFront: el.txtFlapFront.value,
    flapBack: el.txtFlapBack.value,
    caseTexts: readCaseTexts(el),
  };
}

/** Puts the given values into their fields and check boxes; the others stay. */
export function writeOutputFields(el: OutputElements, v: Partial<OutputFieldValues>): void {
  const texts: [HTMLInputElement, string | undefined][] = [
    [el.txtBleed, v.bleed],
    [el.txtCropGap, v.cropGap],
    [el.txtPaperW, v.paperW],
    [el.txtPaperH, v.paperH],
    [el.txtTopMargin, v.topMargin],
    [el.txtRightMargin, v.rightMargin],
    [el.txtSpineX, v.spineX],
    [el.txtSpineY, v.spineY],
    [el.txtCropW, v.cropW],
    [el.txtCropH, v.cropH],
    [el.txtFlapFront, v.flapFront],
    [el.txtFlapBack, v.flapBack],
  ];
  for (const [field, text] of texts) if (text !== undefined) field.value = text;
  const checks: [HTMLInputElement, boolean | undefined][] = [
    [el.chkCropMark, v.cropMark],
    [el.chkPaperSize, v.paperSize],
    [el.chkPageCrop, v.pageCrop],
  ];
  for (const [box, checked] of checks) if (checked !== undefined) box.checked = checked;
  if (v.upload !== undefined) el.chkUpload.checked = v.upload;
  if (v.uploadPerSet !== undefined) el.selUploadFiles.value = v.uploadPerSet ? "perSet" : "single";
  if (v.pdfx !== undefined) el.chkPdfx.checked = v.pdfx;
  if (v.coverForm !== undefined) el.selCoverForm.value = v.coverForm;
  writeCaseTexts(el, v.caseTexts);
  showFlapFields(el);
  showUploadMode(el);
}

/** The controls that the configuration fills and is saved from. */
export function readConfigControls(el: OutputElements): ConfigControls {
  const f = readOutputFields(el);
  return {
    paperW: f.paperW,
    paperH: f.paperH,
    topMargin: f.topMargin,
    rightMargin: f.rightMargin,
    cropW: f.cropW,
    cropH: f.cropH,
    cropMark: f.cropMark,
    paperSize: f.paperSize,
    cropGap: f.cropGap,
    upload: f.upload === true,
    uploadPerSet: f.uploadPerSet === true,
    pdfx: f.pdfx === true,
    coverForm: coverFormOr(f.coverForm),
    flapFront: f.flapFront ?? "",
    flapBack: f.flapBack ?? "",
    caseTexts: readCaseTexts(el),
  };
}

export function showConfigControls(el: OutputElements, c: ConfigControls): void {
  el.txtPaperW.value = c.paperW;
  el.txtPaperH.value = c.paperH;
  el.txtTopMargin.value = c.topMargin;
  el.txtRightMargin.value = c.rightMargin;
  el.txtCropW.value = c.cropW;
  el.txtCropH.value = c.cropH;
  el.chkCropMark.checked = c.cropMark;
  el.chkPaperSize.checked = c.paperSize;
  el.txtCropGap.value = c.cropGap;
  el.chkUpload.checked = c.upload;
  el.selUploadFiles.value = c.uploadPerSet ? "perSet" : "single";
  el.chkPdfx.checked = c.pdfx;
  el.selCoverForm.value = c.coverForm;
  el.txtFlapFront.value = c.flapFront;
  el.txtFlapBack.value = c.flapBack;
  writeCaseTexts(el, c.caseTexts);
  showFlapFields(el);
  showUploadMode(el);
}
