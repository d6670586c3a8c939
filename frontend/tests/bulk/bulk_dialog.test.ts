// @vitest-environment jsdom
// The bulk settings dialog on the real page markup.
import { describe, expect, it, vi } from "vitest";
import { runAction } from "../../src/actions";
import { Bus } from "../../src/bus";
import { initBulkDialog, type BulkServices } from "../../src/bulk/bulk_dialog";
import { bulkElements } from "../../src/dom";
import { freshSet } from "../../src/model/records";
import type { SetRecord } from "../../src/model/types";
import { closeOneOnEscape } from "../../src/shell/dialogs";
import { mountPageMarkup, toasts } from "../support/fixtures";

const defaults = { paperKey: "m80", printSide: "double" as const };

function start(sets: SetRecord[], made = 0, bus = new Bus()) {
  mountPageMarkup();
  const committed: { sets?: SetRecord[]; selected?: number; defaultThickness?: number } = {};
  const deps: BulkServices = {
    sets: () => sets,
    selected: () => 0,
    defaults: () => defaults,
    defaultThickness: () => 10,
    commit(s, selected, defaultThickness) {
      Object.assign(committed, { sets: s, selected, defaultThickness });
    },
    redrawSets: vi.fn(),
    runSpinePass: vi.fn(async () => made),
  };
  const el = bulkElements();
  const dialog = initBulkDialog(el, deps, bus);
  return { el, dialog, deps, committed, bus };
}

const rows = () => [...document.querySelectorAll<HTMLElement>("#setPaperRows .bulk-row")];
const field = (i: number, kind: "페이지 수" | "책두께 mm") =>
  document.querySelector<HTMLInputElement>(`[aria-label="세트 ${i + 1} ${kind}"]`)!;

function paste(target: HTMLElement, text: string): boolean {
  const e = new Event("paste", { bubbles: true, cancelable: true }) as ClipboardEvent;
  Object.defineProperty(e, "clipboardData", { value: { getData: () => text } });
  target.dispatchEvent(e);
  return e.defaultPrevented;
}

function key(target: HTMLElement, k: string) {
  target.dispatchEvent(new KeyboardEvent("keydown", { key: k, bubbles: true, cancelable: true }));
}

function type(input: HTMLInputElement, value: string) {
  input.value = value;
  input.dispatchEvent(new Event("input", { bubbles: true }));
}

describe("set bulk settings dialog", () => {
  it("opens on copies, one row per set, focus in the first page count field", () => {
    const { el } = start([freshSet({ ...defaults, defaultThickness: 10 }), freshSet({ ...defaults, defaultThickness: 10 })]);
    runAction("bulkSettings");
    expect(el.modalSettings.classList.contains("hidden")).toBe(false);
    expect(rows()).toHaveLength(2);
    expect(el.settingsSetCount.textContent).toBe("2개 세트");
    expect(document.activeElement).toBe(field(0, "페이지 수"));
    expect(field(0, "책두께 mm").value).toBe("10.0");
    expect(field(0, "페이지 수").value).toBe("");
  });

  it("pastes a list into consecutive rows and reports values left over", () => {
    const { el } = start([freshSet({ ...defaults, defaultThickness: 10 }), freshSet({ ...defaults, defaultThickness: 10 })]);
    el.btnOpenSettings.click();
    expect(paste(field(0, "페이지 수"), "430,377,331")).toBe(true);
    expect([field(0, "페이지 수").value, field(1, "페이지 수").value]).toEqual(["430", "377"]);
    expect([field(0, "책두께 mm").value, field(1, "책두께 mm").value]).toEqual(["20.2", "17.7"]);
    expect(document.activeElement).toBe(field(1, "페이지 수"));
    expect(toasts()).toContainEqual(["info", "2개 세트의 페이지 수를 순서대로 입력했습니다. (세트 부족으로 1개 제외)"]);
    expect(paste(field(0, "페이지 수"), "100;200.5")).toBe(true);
    expect(toasts()).toContainEqual(["error", "페이지 수는 0 이상의 정수로 콤마 구분하여 입력해 주세요."]);
    expect(field(0, "페이지 수").value).toBe("430");
    expect(paste(field(0, "페이지 수"), "250")).toBe(false); // a single value pastes normally
  });

  it("pastes spreadsheet cells with thousands separators and refuses page counts over 99,999", () => {
    const { el } = start([freshSet({ ...defaults, defaultThickness: 10 }), freshSet({ ...defaults, defaultThickness: 10 })]);
    el.btnOpenSettings.click();
    expect(paste(field(0, "페이지 수"), "150\t1,024\r\n")).toBe(true);
    expect([field(0, "페이지 수").value, field(1, "페이지 수").value]).toEqual(["150", "1024"]);
    expect(toasts()).toContainEqual(["success", "2개 세트의 페이지 수를 순서대로 입력했습니다."]);
    expect(paste(field(1, "페이지 수"), "150160170")).toBe(true);
    expect(toasts()).toContainEqual(["error", "페이지 수 150160170은(는) 너무 큽니다. 99,999 이하로 입력해 주세요."]);
    expect(field(1, "페이지 수").value).toBe("1024");
  });

  it("pastes a spreadsheet column of ISBNs and of add-ons, giving add-ons back their leading zeros", () => {
    const sets = [0, 1, 2].map(() => freshSet({ ...defaults, defaultThickness: 10 }));
    const { el, committed } = start(sets);
    el.btnOpenSettings.click();
    const code = (i: number, kind: "ISBN" | "부가기호") =>
      document.querySelector<HTMLInputElement>(`[aria-label="세트 ${i + 1} ${kind}"]`)!;
    expect(paste(code(1, "ISBN"), "9788956746425\r\n979-11-6224-027-4\r\n9788936434120\r\n")).toBe(true);
    expect(toasts()).toContainEqual(["info", "2개 세트의 ISBN을 순서대로 입력했습니다. (세트 부족으로 1개 제외)"]);
    expect(paste(code(0, "부가기호"), "3810\t13320\t03190")).toBe(true);
    expect([0, 1, 2].map((i) => [code(i, "ISBN").value, code(i, "부가기호").value])).toEqual([
      ["", "03810"],
      ["9788956746425", "13320"],
      ["979-11-6224-027-4", "03190"],
    ]);
    expect(paste(code(2, "ISBN"), "9791162240274")).toBe(false); // one code pastes normally
    el.btnConfirmSettings.click();
    expect(committed.sets?.map((s) => [s.isbn, s.isbnAddon])).toEqual([
      ["", "03810"],
      ["9788956746425", "13320"],
      ["979-11-6224-027-4", "03190"],
    ]);
  });

  it("moves with Enter to the next row and from the last row to 확인; typed thickness is kept on Enter", () => {
    const { el } = start([freshSet({ ...defaults, defaultThickness: 10 }), freshSet({ ...defaults, defaultThickness: 10 })]);
    el.btnOpenSettings.click();
    key(field(0, "페이지 수"), "Enter");
    expect(document.activeElement).toBe(field(1, "페이지 수"));
    key(field(1, "페이지 수"), "Enter");
    expect(document.activeElement).toBe(el.btnConfirmSettings);
    field(0, "책두께 mm").focus();
    field(0, "책두께 mm").value = "7.25";
    key(field(0, "책두께 mm"), "Enter");
    expect(field(0, "책두께 mm").value).toBe("7.3");
    expect(document.activeElement).toBe(field(1, "책두께 mm"));
    expect(rows()[1].classList.contains("focused")).toBe(true);
  });

  it("adds 1..999 rows from the count field and deletes down to one fresh row", () => {
    const { el } = start([]);
    el.btnOpenSettings.click();
    expect(rows()).toHaveLength(1);
    el.txtSettingsSetAddCount.value = "0";
    el.btnAddSettingsSet.click();
    expect(el.txtSettingsSetAddCount.value).toBe("1");
    expect(rows()).toHaveLength(2);
    expect(document.activeElement).toBe(field(1, "페이지 수"));
    el.txtSettingsSetAddCount.value = "1000";
    el.txtSettingsSetAddCount.dispatchEvent(new Event("change"));
    expect(el.txtSettingsSetAddCount.value).toBe("999"); // leaving the field writes the clamped count back
    el.txtSettingsSetAddCount.value = "3";
    key(el.txtSettingsSetAddCount, "Enter");
    expect(rows()).toHaveLength(5);
    el.btnCancelSettings.click();
    el.btnOpenSettings.click();
    document.querySelector<HTMLButtonElement>('[aria-label="세트 1 삭제"]')!.click();
    expect(rows()).toHaveLength(1);
  });

  it("applies paper and side to marked rows only", () => {
    const sets = [0, 1, 2].map(() => freshSet({ ...defaults, defaultThickness: 10 }));
    const { el } = start(sets);
    el.btnOpenSettings.click();
    el.btnApplySettingsBulk.click();
    expect(toasts()).toContainEqual(["info", "일괄 변경할 세트를 먼저 선택하세요"]);
    type(field(0, "페이지 수"), "200");
    type(field(2, "페이지 수"), "200");
    const mark = (i: number) => document.querySelector<HTMLInputElement>(`[aria-label="세트 ${i + 1} 선택"]`)!;
    mark(0).click();
    expect(el.chkSettingsSelectAll.indeterminate).toBe(true);
    expect(el.settingsMarkedCount.textContent).toBe("1개 선택");
    el.selSettingsBulkPrintSide.value = "single";
    el.selSettingsBulkPaper.value = "b80";
    el.btnApplySettingsBulk.click();
    expect(toasts()).toContainEqual(["success", "1개 세트에 단면 · 백상지 80g을 적용했습니다"]);
    expect([field(0, "책두께 mm").value, field(2, "책두께 mm").value]).toEqual(["18.0", "9.4"]);
    el.chkSettingsSelectAll.click();
    expect(el.settingsMarkedCount.textContent).toBe("3개 선택");
  });

  it("confirms copies as the sets, runs the spine pass without expansion and reports it", async () => {
    const sets = [freshSet({ ...defaults, defaultThickness: 10 })];
    const { el, committed, deps } = start(sets, 1);
    el.btnOpenSettings.click();
    type(field(0, "페이지 수"), "100");
    el.btnConfirmSettings.click();
    await vi.waitFor(() => expect(toasts()).toContainEqual(["success", "1개 세트 설정을 적용하고 앞면 글자로 책등 1개를 세로쓰기했습니다"]));
    expect(committed).toMatchObject({ selected: 0, defaultThickness: 4.7 });
    expect(committed.sets![0]).toMatchObject({ pageCount: 100, thickness: 4.7, bulkSettingsApplied: true });
    expect(sets[0].pageCount).toBe(0);
    expect(deps.runSpinePass).toHaveBeenCalledWith(false, false);
    expect(el.modalSettings.classList.contains("hidden")).toBe(true);
  });

  it("discards edits on cancel, ×, backdrop and Escape", () => {
    const sets = [freshSet({ ...defaults, defaultThickness: 10 })];
    const { el, committed } = start(sets);
    for (const close of [
      () => el.btnCancelSettings.click(),
      () => el.btnSettingsClose.click(),
      () => el.modalSettings.dispatchEvent(new MouseEvent("click", { bubbles: true })),
      () => closeOneOnEscape(),
    ]) {
      el.btnOpenSettings.click();
      type(field(0, "페이지 수"), "300");
      close();
      expect(el.modalSettings.classList.contains("hidden")).toBe(true);
    }
    expect(committed.sets).toBeUndefined();
    expect(sets[0].pageCount).toBe(0);
  });

  it("ends with a notice when work from outside arrives; its 확인 can no longer apply the dropped edits", () => {
    const sets = [freshSet({ ...defaults, defaultThickness: 10 })];
    const { el, committed, bus, dialog } = start(sets);
    el.btnOpenSettings.click();
    type(field(0, "페이지 수"), "300");
    bus.emit("app:end-open", { reason: "Ostrel PDF 적용 요청" });
    expect(el.modalSettings.classList.contains("hidden")).toBe(true);
    expect(dialog.isOpen()).toBe(false);
    expect(toasts()).toContainEqual([
      "info",
      "Ostrel PDF 적용 요청으로 세트 일괄 설정 창을 닫았습니다. 확인하지 않은 변경은 적용되지 않았습니다.",
    ]);
    el.btnConfirmSettings.click();
    expect(committed.sets).toBeUndefined();
    expect(sets[0].pageCount).toBe(0);

    // Closed already, or shown only for the tour (which closes it itself): no notice.
    bus.emit("app:end-open", { reason: "Ostrel PDF 적용 요청" });
    dialog.openDisplayOnly();
    bus.emit("app:end-open", { reason: "Ostrel PDF 적용 요청" });
    expect(dialog.isDisplayOnly()).toBe(true);
    expect(toasts().filter(([, t]) => t.includes("세트 일괄 설정 창을 닫았습니다"))).toHaveLength(1);
  });
});
