// The toolbar's "Ostrel PDF": starts the combiner program beside this one.

import { errorText } from "../backend";
import { showToast } from "../toast";

export async function openCombiner(call: (name: string) => Promise<unknown>): Promise<void> {
  try {
    await call("OpenPDFCombiner");
    showToast("Ostrel PDF 1.0.4를 실행했습니다.", "success");
  } catch (err) {
    showToast(`Ostrel PDF 실행 실패: ${errorText(err)}`, "error");
  }
}
