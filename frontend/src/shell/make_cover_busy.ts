// "표지 만들기" while a cover is made: disabled and labelled "표지 만드는 중…",
// so that a second click (or Ctrl+P, which clicks the button) does not start
// a second cover into the same output file.
import type { RunningWork } from "./running_work";

const MAKE_COVER_LABEL = "표지 만들기";
const MAKE_COVER_BUSY_LABEL = "표지 만드는 중…";

export function bindMakeCoverBusy(button: HTMLButtonElement, work: RunningWork): void {
  const show = () => {
    const busy = work.count("cover") > 0;
    button.disabled = busy;
    button.textContent = busy ? MAKE_COVER_BUSY_LABEL : MAKE_COVER_LABEL;
    button.setAttribute("aria-busy", busy ? "true" : "false");
  };
  work.onChange(show);
  show();
}
