// @vitest-environment jsdom
// The update check's feedback, the update button, the page's own question
// and the download with its progress.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { askQuestion, closeOneOnEscape, isShown } from "../../src/shell/dialogs";
import { initUpdates, progressLabel, type UpdateCheckResult } from "../../src/companions/updates";
import { fakeBackend, type FakeBackend } from "../support/fake_backend";
import { mountPageMarkup } from "../support/fixtures";

let backend: FakeBackend;
const calls = () => backend.names();
let answer: () => Promise<UpdateCheckResult | null>;
let questions: string[];
let reply: (yes: boolean) => void;
let finishDownload: { ok: () => void; fail: (why: string) => void };
let emit: (event: string, payload: unknown) => void;

function setup(withRightArea = true) {
  document.body.innerHTML =
    '<div id="toastStack"></div><nav id="menubar"><div class="menu"></div>' +
    (withRightArea ? '<div id="menubarRight"><span id="other"></span></div>' : "") +
    "</nav>";
  questions = [];
  backend = fakeBackend({
    CheckForUpdate: () => answer(),
    // The download runs until the test ends it.
    DownloadAndStartUpdate: () => new Promise((ok, fail) => (finishDownload = { ok: () => ok(null), fail })),
  });
  const handlers = new Map<string, (payload: unknown) => void>();
  emit = (event, payload) => handlers.get(event)?.(payload);
  return initUpdates(
    { menubar: document.getElementById("menubar")!, menubarRight: document.getElementById("menubarRight") },
    {
      call: backend.call,
      on: (event, handler) => {
        handlers.set(event, handler);
        return () => handlers.delete(event);
      },
      confirm: (text) => {
        questions.push(text);
        return new Promise<boolean>((resolve) => (reply = resolve));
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
const button = () => document.getElementById("btnUpdateAvailable") as HTMLButtonElement | null;
const settle = () => new Promise<void>((ok) => queueMicrotask(ok)).then(() => Promise.resolve());
async function flush(): Promise<void> {
  for (let i = 0; i < 5; i++) await settle();
}
const question = "새 버전 2.1.0이 있습니다.\n업데이트하시겠습니까?";

beforeEach(() => {
  // Toasts fade on timers: none may outlive the test environment.
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
  answer = async () => result({});
});

afterEach(() => {
  vi.clearAllTimers();
  vi.useRealTimers();
  vi.restoreAllMocks();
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
    expect(questions).toEqual([]);
    expect(calls()).not.toContain("DownloadAndStartUpdate");
  });

  it("without the right area the button goes to the end of the menu bar", async () => {
    const u = setup(false);
    answer = async () => result({ needsUpdate: true, latestVersion: "3.0.0" });
    await u.silentCheck();
    expect(document.getElementById("menubar")!.lastElementChild).toBe(button());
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
    expect(questions).toEqual([]);
  });
});

describe("installing", () => {
  // Both ways in, the menu's check and the button, ask before anything is
  // downloaded; declining downloads nothing and keeps the button.
  it.each([
    ["the menu check", (u: ReturnType<typeof setup>) => void u.checkWithFeedback()],
    ["the button", () => button()!.click()],
  ])("%s asks first", async (_, start) => {
    const u = setup();
    answer = async () => result({ needsUpdate: true, latestVersion: "2.1.0" });
    await u.silentCheck();
    start(u);
    await flush();
    expect(questions).toEqual([question]);
    expect(calls()).not.toContain("DownloadAndStartUpdate");
    reply(false);
    await flush();
    expect(calls()).not.toContain("DownloadAndStartUpdate");
    expect(button()!.disabled).toBe(false);
    expect(button()!.textContent).toBe("⬆ v2.1.0 업데이트");

    start(u);
    await flush();
    expect(questions).toEqual([question, question]);
    reply(true);
    await flush();
    expect(calls().filter((c) => c === "DownloadAndStartUpdate")).toHaveLength(1);
    expect(toasts()).toContainEqual(["toast info", "업데이트 다운로드 중..."]);
  });

  it("runs one download at a time, with the button disabled and showing the progress", async () => {
    const u = setup();
    answer = async () => result({ needsUpdate: true, latestVersion: "2.1.0" });
    await u.silentCheck();
    button()!.click();
    button()!.click(); // a second click while the question is open asks nothing more
    await flush();
    expect(questions).toHaveLength(1);
    reply(true);
    await flush();
    expect(button()!.disabled).toBe(true);

    // More clicks, the menu and another offer during the download start nothing.
    button()!.click();
    await u.offerUpdate("2.1.0");
    await u.checkWithFeedback();
    expect(calls().filter((c) => c === "DownloadAndStartUpdate")).toHaveLength(1);
    expect(calls().filter((c) => c === "CheckForUpdate")).toHaveLength(1);
    expect(questions).toHaveLength(1);
    expect(toasts()).toContainEqual(["toast info", "업데이트를 내려받고 있습니다. 잠시 기다려 주세요."]);

    emit("update:progress", { bytes: 12 * 1048576, total: 27 * 1048576 });
    expect(button()!.textContent).toBe("다운로드 중 44% (12.0 MB / 27.0 MB)");
    expect(button()!.style.getPropertyValue("--update-share")).toBe("44.4%");
    emit("update:progress", { bytes: "many" }); // not a progress: ignored
    expect(button()!.textContent).toBe("다운로드 중 44% (12.0 MB / 27.0 MB)");

    finishDownload.fail("다운로드 실패: 서버가 연결을 거부했습니다");
    await flush();
    expect(toasts()).toContainEqual(["toast error", "업데이트 실패: 다운로드 실패: 서버가 연결을 거부했습니다"]);
    expect(button()!.disabled).toBe(false);
    expect(button()!.textContent).toBe("⬆ v2.1.0 업데이트");
    emit("update:progress", { bytes: 5, total: 10 }); // late: the label stays
    expect(button()!.textContent).toBe("⬆ v2.1.0 업데이트");

    // Once more, now to the end: the updater runs and the button stays off.
    button()!.click();
    await flush();
    reply(true);
    await flush();
    finishDownload.ok();
    await flush();
    expect(calls().filter((c) => c === "DownloadAndStartUpdate")).toHaveLength(2);
    expect(button()!.disabled).toBe(true);
    expect(toasts()).toContainEqual(["toast success", "업데이터를 실행했습니다. 프로그램이 곧 종료됩니다."]);
  });

  it.each([
    [{ bytes: 0, total: 27648 }, "다운로드 중 0% (0 KB / 27 KB)", 0],
    [{ bytes: 27648, total: 27648 }, "다운로드 중 100% (27 KB / 27 KB)", 1],
    [{ bytes: 3 * 1048576, total: 0 }, "다운로드 중 3.0 MB", null],
    [{ bytes: 40960, total: 20480 }, "다운로드 중 100% (40 KB / 20 KB)", 1], // more than told: never past 100%
  ])("progress %o reads %s", (p, text, share) => {
    expect(progressLabel(p)).toEqual({ text, share });
  });
});

describe("the page's update question", () => {
  /** The real page with its one question dialog; a check that finds 2.1.0 asks it. */
  async function ask() {
    mountPageMarkup();
    const backend = fakeBackend({
      CheckForUpdate: () => result({ needsUpdate: true, latestVersion: "2.1.0" }),
      DownloadAndStartUpdate: () => null,
    });
    const byId = (id: string) => document.getElementById(id)!;
    const u = initUpdates(
      { menubar: byId("menubar"), menubarRight: byId("menubarRight") },
      { call: backend.call, on: () => () => {}, confirm: askQuestion },
    );
    const checked = u.checkWithFeedback();
    await flush();
    return { backend, checked };
  }
  const text = (id: string) => document.getElementById(id)!.textContent;

  it.each([
    ["업데이트", () => document.getElementById("btnQuestionYes")!.click(), true],
    ["취소", () => document.getElementById("btnQuestionNo")!.click(), false],
    ["×", () => document.getElementById("btnQuestionClose")!.click(), false],
    ["Escape", () => closeOneOnEscape(), false],
    ["the backdrop", () => document.getElementById("modalQuestion")!.click(), false],
  ])("%s answers %s and closes it", async (_, act, want) => {
    const webViewBox = vi.spyOn(window, "confirm");
    const { backend, checked } = await ask();
    expect(isShown("modalQuestion")).toBe(true);
    expect([text("questionTitle"), text("questionText"), text("btnQuestionNo"), text("btnQuestionYes")])
      .toEqual(["업데이트", question, "취소", "업데이트"]);
    expect(document.activeElement?.id).toBe("btnQuestionYes");
    act();
    await checked;
    expect(isShown("modalQuestion")).toBe(false);
    expect(backend.calls("DownloadAndStartUpdate")).toHaveLength(want ? 1 : 0);
    expect(webViewBox).not.toHaveBeenCalled();
  });

  it("a click inside the box is no answer", async () => {
    const { backend } = await ask();
    document.getElementById("questionText")!.click();
    await flush();
    expect(isShown("modalQuestion")).toBe(true);
    expect(backend.names()).toEqual(["CheckForUpdate"]);
  });
});
