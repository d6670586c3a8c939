// @vitest-environment jsdom
// The preflight dialog on the real page markup, with the backend faked, and
// "표지 만들기" going through it.
import { beforeEach, describe, expect, it, vi } from "vitest";

import { Bus } from "../../src/bus";
import { outputElements, preflightElements } from "../../src/dom";
import { initOutput } from "../../src/output/output_area";
import { freshSet } from "../../src/model/records";
import { initPreflight, orderFindings, summary, type PreflightFinding } from "../../src/preflight/preflight_dialog";
import { closeOneOnEscape } from "../../src/shell/dialogs";
import { fakeBackend, type Answers } from "../support/fake_backend";
import { mountPageMarkup, pageRef, SEED, toasts } from "../support/fixtures";

const spine: PreflightFinding = { set: 1, slot: "spine", kind: "spineWidth", severity: "warning", message: "세트 1 책등: 책등 그림의 폭(5.4mm)이 계산된 책등 폭(9.4mm)과 4.0mm 다릅니다." };
const fair: PreflightFinding = { set: 1, slot: "front", kind: "resolution", severity: "notice", message: "세트 1 앞표지: 그림(Im1)이 250dpi로 인쇄됩니다 (300dpi 이상을 권장합니다)." };
const spaces: PreflightFinding = { set: 1, slot: "front", kind: "colourSpaces", severity: "notice", message: "세트 1 앞표지: 사용한 색 공간: DeviceRGB, DeviceCMYK." };
const font: PreflightFinding = { set: 2, slot: "back", kind: "font", severity: "warning", message: "세트 2 뒤표지: 글꼴 'Helvetica'이(가) 파일에 포함되어 있지 않습니다." };

function start(answers: Answers, bus = new Bus()) {
  mountPageMarkup();
  const backend = fakeBackend(answers);
  const call = backend.call;
  const el = preflightElements();
  const preflight = initPreflight(el, call, bus);
  const output = initOutput(outputElements(), new Bus(), {
    call,
    sets: () => [{ ...freshSet(SEED), front: pageRef(1) }],
    freshSet: () => freshSet(SEED),
    prepareSpineSets: () => false,
    makeSpines: async () => 0,
    redrawSets: () => {},
    readFrontText: async () => null,
    preflight: (request) => preflight.confirm(request),
  });
  return { el, output, backend, names: backend.names, bus };
}

const shown = (el: ReturnType<typeof preflightElements>) => !el.modalPreflight.classList.contains("hidden");

beforeEach(() => vi.spyOn(console, "warn").mockImplementation(() => {}));

describe("preflight before 표지 만들기", () => {
  it("makes the cover at once when there is nothing to say", async () => {
    const { el, output, names, backend } = start({ Preflight: () => [], MakeCover: () => "/a/b.pdf", SaveAppConfig: () => null });
    await output.makeCover();
    expect(names()).toEqual(["Preflight", "MakeCover", "SaveAppConfig"]);
    // The same request goes to both.
    expect(backend.calls("Preflight")[0][0]).toEqual(backend.calls("MakeCover")[0][0]);
    expect(shown(el)).toBe(false);
    expect(toasts()).toContainEqual(["success", "/a/b.pdf"]);
  });

  it("makes the cover at once when the findings only list colour spaces", async () => {
    const { el, output, names } = start({ Preflight: () => [spaces, { ...spaces, slot: "back" }], MakeCover: () => "/a/b.pdf", SaveAppConfig: () => null });
    await output.makeCover();
    expect(names()).toEqual(["Preflight", "MakeCover", "SaveAppConfig"]);
    expect(shown(el)).toBe(false);
  });

  it("lists the colour spaces beside a warning", async () => {
    const { el, output } = start({ Preflight: () => [spaces, spine], MakeCover: () => "/a/b.pdf", SaveAppConfig: () => null });
    const making = output.makeCover();
    await vi.waitFor(() => expect(shown(el)).toBe(true));
    const texts = [...el.preflightList.querySelectorAll(".preflight-text")].map((t) => t.textContent);
    expect(texts).toEqual([spine.message, spaces.message]);
    el.btnPreflightContinue.click();
    await making;
  });

  it("shows the findings, warnings first, and makes the cover on 계속", async () => {
    const { el, output, names } = start({ Preflight: () => [fair, spine, font], MakeCover: () => "/a/b.pdf", SaveAppConfig: () => null });
    const making = output.makeCover();
    await vi.waitFor(() => expect(shown(el)).toBe(true));
    const items = [...el.preflightList.querySelectorAll("li")];
    expect(items.map((li) => li.querySelector(".preflight-text")!.textContent)).toEqual([spine.message, font.message, fair.message]);
    expect(items.map((li) => [li.dataset.set, li.dataset.slot, li.querySelector(".preflight-badge")!.textContent])).toEqual([
      ["1", "spine", "경고"],
      ["2", "back", "경고"],
      ["1", "front", "참고"],
    ]);
    expect(el.preflightSummary.textContent).toBe("표지를 만들기 전에 확인할 것이 있습니다 (경고 2건, 참고 1건).");
    expect(names()).toEqual(["Preflight"]);
    el.btnPreflightContinue.click();
    await making;
    expect(shown(el)).toBe(false);
    expect(names()).toEqual(["Preflight", "MakeCover", "SaveAppConfig"]);
  });

  it("shows an error first and offers no 계속: the cover is not made", async () => {
    const paper: PreflightFinding = { set: 2, slot: "sheet", kind: "paperSize", severity: "error", message: "세트 2: 재단 표시를 포함한 표지가 용지(300.0 × 315.0mm)보다 가로 144.0mm 큽니다" };
    const { el, output, names } = start({ Preflight: () => [fair, paper, spine], MakeCover: () => "/a/b.pdf", SaveAppConfig: () => null });
    const making = output.makeCover();
    await vi.waitFor(() => expect(shown(el)).toBe(true));
    const badges = [...el.preflightList.querySelectorAll(".preflight-badge")].map((b) => b.textContent);
    expect(badges).toEqual(["오류", "경고", "참고"]);
    expect(el.preflightSummary.textContent).toBe("이대로는 표지를 만들 수 없습니다 (오류 1건, 경고 1건, 참고 1건).");
    expect(el.btnPreflightContinue.hidden).toBe(true);
    expect(document.activeElement).toBe(el.btnPreflightCancel);
    el.btnPreflightContinue.click(); // a hidden button that is clicked anyway does nothing
    expect(shown(el)).toBe(true);
    el.btnPreflightCancel.click();
    await making;
    expect(names()).toEqual(["Preflight"]);
  });

  it("offers 계속 again when the next check finds only warnings", async () => {
    const paper: PreflightFinding = { set: 1, slot: "sheet", kind: "paperSize", severity: "error", message: "너무 큽니다" };
    let findings = [paper];
    const { el, output } = start({ Preflight: () => findings, MakeCover: () => "/a/b.pdf", SaveAppConfig: () => null });
    const first = output.makeCover();
    await vi.waitFor(() => expect(shown(el)).toBe(true));
    el.btnPreflightCancel.click();
    await first;
    findings = [spine];
    const second = output.makeCover();
    await vi.waitFor(() => expect(shown(el)).toBe(true));
    expect(el.btnPreflightContinue.hidden).toBe(false);
    el.btnPreflightContinue.click();
    await second;
    expect(shown(el)).toBe(false);
  });

  it("stops on 취소, ×, and Escape: no cover, no toast", async () => {
    for (const close of [
      (el: ReturnType<typeof preflightElements>) => el.btnPreflightCancel.click(),
      (el: ReturnType<typeof preflightElements>) => el.btnPreflightClose.click(),
      () => expect(closeOneOnEscape()).toBe(true),
    ]) {
      const { el, output, names } = start({ Preflight: () => [spine], MakeCover: () => "/a/b.pdf" });
      const making = output.makeCover();
      await vi.waitFor(() => expect(shown(el)).toBe(true));
      close(el);
      await making;
      expect(shown(el)).toBe(false);
      expect(names()).toEqual(["Preflight"]);
      expect(toasts()).toEqual([]);
    }
  });

  it("is cancelled by work from outside, shown or still being made: no cover", async () => {
    const shownCheck = start({ Preflight: () => [spine], MakeCover: () => "/a/b.pdf" });
    const making = shownCheck.output.makeCover();
    await vi.waitFor(() => expect(shown(shownCheck.el)).toBe(true));
    shownCheck.bus.emit("app:end-open", { reason: "Ostrel PDF 적용 요청" });
    await making;
    expect(shown(shownCheck.el)).toBe(false);
    expect(shownCheck.names()).toEqual(["Preflight"]);

    let findings: (list: PreflightFinding[]) => void = () => {};
    const inFlight = start({ Preflight: () => new Promise((ok) => (findings = ok)), MakeCover: () => "/a/b.pdf" });
    const makingToo = inFlight.output.makeCover();
    await vi.waitFor(() => expect(inFlight.names()).toEqual(["Preflight"]));
    inFlight.bus.emit("app:end-open", { reason: "Ostrel PDF 적용 요청" });
    findings([spine]);
    await makingToo;
    expect(shown(inFlight.el)).toBe(false);
    expect(inFlight.names()).toEqual(["Preflight"]);
  });

  it("goes on to the cover when the check itself fails, so that making it reports what is wrong", async () => {
    const { el, output, names } = start({ Preflight: () => Promise.reject("파일을 찾을 수 없습니다"), MakeCover: () => Promise.reject("파일을 찾을 수 없습니다: /x.pdf") });
    await output.makeCover();
    expect(shown(el)).toBe(false);
    expect(names()).toEqual(["Preflight", "MakeCover"]);
    expect(toasts()).toContainEqual(["error", "표지 생성 실패: 파일을 찾을 수 없습니다: /x.pdf"]);
  });
});

describe("preflight texts", () => {
  it("orders warnings before notices and counts both", () => {
    expect(orderFindings([fair, spine, font])).toEqual([spine, font, fair]);
    expect(summary([fair])).toBe("표지를 만들기 전에 확인할 것이 있습니다 (참고 1건).");
    expect(summary([spine])).toBe("표지를 만들기 전에 확인할 것이 있습니다 (경고 1건).");
  });
});
