// @vitest-environment jsdom
// "템플릿 만들기" on the real page markup with the backend faked: the dialog
// asks the trim only when a set has no face page, the request carries it and
// every set's spine rule in the cover request's order, and "다른 이름으로
// 저장…" goes through the backend's save dialog.
import { describe, expect, it } from "vitest";

import { runAction } from "../../src/actions";
import { templateElements } from "../../src/dom";
import { freshSet } from "../../src/model/records";
import type { SetRecord } from "../../src/model/types";
import type { CoverParams } from "../../src/output/cover_request";
import { initMakeTemplate, readTrim, spineRuleOf, type TemplateRequest } from "../../src/output/make_template";
import { fakeBackend } from "../support/fake_backend";
import { mountPageMarkup, pageRef, SEED, setRecord, settle, toasts } from "../support/fixtures";

const cover = { coverPages: [], bleed: 3 } as unknown as CoverParams;

function start(sets: SetRecord[]) {
  mountPageMarkup();
  const backend = fakeBackend({ MakeTemplate: () => "/book_(10mm)_템플릿.pdf", MakeTemplateAs: () => "" });
  const el = templateElements();
  initMakeTemplate(el, {
    call: backend.call,
    sets: () => sets,
    freshSet: () => freshSet(SEED),
    buildRequest: async () => cover,
  });
  const sent = () => backend.calls("MakeTemplate").map((c) => c[0] as TemplateRequest);
  const sentAs = () => backend.calls("MakeTemplateAs").map((c) => c[0] as TemplateRequest);
  return { el, sent, sentAs };
}

describe("make template", () => {
  it("sends the spine rules of the sets that have pages, without asking the trim", async () => {
    const sets = [
      setRecord({ front: pageRef(1), pageCount: 320, paperKey: "j70", printSide: "single" }),
      setRecord({ front: null, back: null }), // left out of the cover, so of the rules too
      setRecord({ back: pageRef(2), pageCount: 200, thickness: 12, thicknessManual: true }),
    ];
    const { el, sent } = start(sets);
    runAction("makeTemplate");
    await settle();
    expect(el.modalTemplate.classList.contains("hidden")).toBe(false);
    expect(el.templateTrimFields.classList.contains("hidden")).toBe(true);
    expect(sent()).toHaveLength(0);
    el.btnTemplateMake.click();
    await settle();
    expect(el.modalTemplate.classList.contains("hidden")).toBe(true);
    expect(sent()).toHaveLength(1);
    const r = sent()[0];
    expect(r.templateTrimWidthMM).toBeUndefined();
    expect(r.bleed).toBe(3);
    expect(r.templateSpineRules).toEqual([
      { pageCount: 320, paper: "중질지 70g", paperMicrometres: 103, doubleSided: false, manual: false },
      { pageCount: 200, paper: "미색모조 80g", paperMicrometres: 94, doubleSided: true, manual: true },
    ]);
    expect(toasts().at(-1)).toEqual(["success", expect.stringContaining("/book_(10mm)_템플릿.pdf")]);
  });

  it("asks the trim for sets without face pages, and cancelling sends nothing", async () => {
    const { el, sent } = start([]);
    runAction("makeTemplate");
    await settle();
    expect(el.modalTemplate.classList.contains("hidden")).toBe(false);
    expect(el.templateTrimFields.classList.contains("hidden")).toBe(false);
    el.txtTemplateTrimW.value = "152";
    el.txtTemplateTrimH.value = "225";
    el.txtTemplateTrimH.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter" }));
    await settle();
    expect(el.modalTemplate.classList.contains("hidden")).toBe(true);
    expect(sent()).toHaveLength(1);
    expect(sent()[0].templateTrimWidthMM).toBe(152);
    expect(sent()[0].templateTrimHeightMM).toBe(225);
    expect(sent()[0].templateSpineRules).toHaveLength(1);

    // Asked again with the last trim; a wrong value keeps the dialog open.
    runAction("makeTemplate");
    await settle();
    expect(el.txtTemplateTrimW.value).toBe("152");
    el.txtTemplateTrimW.value = "0";
    el.btnTemplateMake.click();
    await settle();
    expect(el.modalTemplate.classList.contains("hidden")).toBe(false);
    el.btnTemplateCancel.click();
    await settle();
    expect(el.modalTemplate.classList.contains("hidden")).toBe(true);
    expect(sent()).toHaveLength(1);
  });

  it("saves where the user says, and a cancelled save dialog tells nothing", async () => {
    const { el, sent, sentAs } = start([setRecord({ front: pageRef(1) })]);
    const before = toasts().length;
    runAction("makeTemplate");
    await settle();
    el.btnTemplateSaveAs.click();
    await settle();
    expect(sent()).toHaveLength(0);
    expect(sentAs()).toHaveLength(1);
    expect(sentAs()[0].templateSpineRules).toHaveLength(1);
    expect(toasts().length).toBe(before);
  });

  it("reads the rule and the trim as given", () => {
    expect(spineRuleOf(setRecord({ pageCount: 0 })).manual).toBe(true);
    expect(spineRuleOf(setRecord({ pageCount: 10, printSide: "double" })).doubleSided).toBe(true);
    for (const [w, h, ok] of [["148", "210", true], ["", "210", false], ["-1", "210", false], ["148", "x", false]] as const) {
      expect(readTrim(w, h) !== null).toBe(ok);
    }
  });
});
