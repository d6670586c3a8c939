// Upload mode makes every sheet exactly trim + bleed: crop marks, their gap,
// the paper size and the margins do nothing then, so their controls are
// disabled while it is on; the choice of one file or a file per set only
// means something while it is on.

import type { OutputElements } from "../dom";

type UploadControls = Pick<
  OutputElements,
  "chkUpload" | "selUploadFiles" | "chkCropMark" | "txtCropGap" | "chkPaperSize" | "txtPaperW" | "txtPaperH" | "txtTopMargin" | "txtRightMargin"
>;

const IGNORED_TITLE = "업로드용에서는 쓰지 않습니다 (재단 크기 + 도련 그대로)";

/** Enables and disables the controls for the upload check box's state. */
export function showUploadMode(el: UploadControls): void {
  const on = el.chkUpload.checked;
  const ignored = [el.chkCropMark, el.txtCropGap, el.chkPaperSize, el.txtPaperW, el.txtPaperH, el.txtTopMargin, el.txtRightMargin];
  for (const control of ignored) {
    control.disabled = on;
    const label = control.closest("label");
    if (label) label.title = on ? IGNORED_TITLE : "";
  }
  el.selUploadFiles.disabled = !on;
}
