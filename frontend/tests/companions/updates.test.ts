// @vitest-environment jsdom
// The update check's feedback, the update button and the download call.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { initUpdates, type UpdateCheckResult } from "../../src/companions/updates";

let calls: string[];
let answer: () => Promise<UpdateCheckResult | null>;
let confirmed: string[];
let confirmAnswer: boolean;

function setup(withRightArea = true) {
  document.body.innerHTML =
    '<div id="toastStack"></div><nav id="menubar"><div class="menu"></div>' +
    (withRightArea ? '<div id="menubarRight"><span id="other"></span></div>' : "") +
    "</nav>";
  calls = [];
  confirmed = [];
  confirmAnswer = false;
  return initUpdates(
    { menubar: document.getElementById("menubar")!, menubarRight: document.getElementById("menubarRight") },
    {
      call: vi.fn(async (name: string) => {
        calls.push(name);
        if (name === "CheckForUpdate") return answer();
        return null;
      }) as never,
      confirm: (text) => {
        confirmed.push(text);
        return confirmAnswer;
      },
    },
  );
}

const result = (r: Partial<UpdateCheckResult>): UpdateCheckResult => ({
  success: true,
  needsUpdate: false,
  latestVersion: "",
  message: "",
  ...r,
});
const toasts = () => [...document.querySelectorAll("#toastStack .toast")].map((t) => [t.className, t.textContent]);
const button = () => document.getElementById("btnUpdateAvailable");

beforeEach(() => {
  // Toasts fade on timers: none may outlive the test environment.
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
  answer = async () => result({});
});

afterEach(() => {
  vi.clearAllTimers();
  vi.useRealTimers();
});

describe("update checks", () => {
  it("a silent check shows only the button, first in the right area, made once", async () => {
    const u = setup();
    answer = async () => result({ needsUpdate: true, latestVersion: "2.1.0" });
    await u.silentCheck();
    expect(button()?.textContent).toBe("⬆ v2.1.0 업데이트");
    expect(document.getElementById("menubarRight")!.firstElementChild).toBe(button());
    answer = async () => result({ needsUpdate: true, latestVersion: "2.2.0" });
    await u.silentCheck();
    expect(document.querySelectorAll("#btnUpdateAvailable")).toHaveLength(1);
    expect(button()?.textContent).toBe("⬆ v2.2.0 업데이트");
    answer = () => Promise.reject("연결 실패");
    await u.silentCheck();
    expect(toasts()).toEqual([]);
    expect(calls).not.toContain("DownloadAndStartUpdate");
  });

  it("without the right area the button goes to the end of the menu bar", async () => {
    const u = setup(false);
    answer = async () => result({ needsUpdate: true, latestVersion: "3.0.0" });
    await u.silentCheck();
    expect(document.getElementById("menubar")!.lastElementChild).toBe(button());
  });

  it("a check with feedback asks before downloading; declining keeps the button", async () => {
    const u = setup();
    answer = async () => result({ needsUpdate: true, latestVersion: "2.1.0" });
    await u.checkWithFeedback();
    expect(toasts()[0]).toEqual(["toast info", "업데이트 확인 중..."]);
    expect(confirmed).toEqual(["새 버전 2.1.0이 있습니다.\n업데이트하시겠습니까?"]);
    expect(calls).toEqual(["CheckForUpdate"]);
    expect(button()).not.toBeNull();

    confirmAnswer = true;
    await u.checkWithFeedback();
    expect(calls).toEqual(["CheckForUpdate", "CheckForUpdate", "DownloadAndStartUpdate"]);
    expect(toasts()).toContainEqual(["toast info", "업데이트 다운로드 중..."]);
  });

  it("reports each outcome of a check with feedback", async () => {
    const u = setup();
    const cases: [() => Promise<UpdateCheckResult | null>, string, string][] = [
      [async () => result({ message: "최신 버전입니다." }), "toast success", "최신 버전입니다."],
      [async () => result({}), "toast success", "최신 버전입니다"],
      [async () => result({ success: false, message: "응답 형식 오류" }), "toast error", "응답 형식 오류"],
      [async () => result({ success: false }), "toast error", "업데이트 확인 실패"],
      [async () => null, "toast error", "업데이트 확인 실패"],
      [() => Promise.reject("끊김"), "toast error", "업데이트 확인 실패: 끊김"],
    ];
    for (const [a, kind, text] of cases) {
      document.getElementById("toastStack")!.innerHTML = "";
      answer = a;
      await u.checkWithFeedback();
      expect(toasts()).toEqual([
        ["toast info", "업데이트 확인 중..."],
        [kind, text],
      ]);
    }
    expect(button()).toBeNull();
  });

  it("a failed installation is an error toast", async () => {
    setup();
    const failing = initUpdates(
      { menubar: document.getElementById("menubar")!, menubarRight: null },
      { call: (async () => Promise.reject("파일 검증 실패 (checksum mismatch)")) as never, confirm: () => true },
    );
    await failing.downloadAndStart();
    expect(toasts()).toEqual([
      ["toast info", "업데이트 다운로드 중..."],
      ["toast error", "업데이트 실패: 파일 검증 실패 (checksum mismatch)"],
    ]);
  });
});
