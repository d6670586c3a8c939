// When the backend cannot make covers (its operation is missing), a click on
// "표지 만들기" is stopped before anything else and the user is told to
// restart.
import { hasOperation } from "../backend";
import type { FrameElements } from "../dom";

const GUARD_NOTICE =
  "표지 만들기 백엔드 연결이 준비되지 않았습니다.\n프로그램을 다시 시작해 주세요.";

function showNotice(el: FrameElements): void {
  el.backendNotice.textContent = GUARD_NOTICE;
  el.backendNotice.classList.add("shown");
  window.setTimeout(() => el.backendNotice.classList.remove("shown"), 5000);
}

export function initMakeCoverGuard(el: FrameElements): void {
  const button = el.btnMakeCover;
  // Listening on the window's capture phase runs before any handler of the
  // button itself, whenever that was attached.
  window.addEventListener(
    "click",
    (e) => {
      if (!(e.target instanceof Node) || !button.contains(e.target)) return;
      if (hasOperation("MakeCover")) return;
      e.stopImmediatePropagation();
      e.preventDefault();
      showNotice(el);
    },
    { capture: true },
  );
  // Marks the button as watched, so that tests can wait for the guard.
  button.dataset.guard = "on";
}
