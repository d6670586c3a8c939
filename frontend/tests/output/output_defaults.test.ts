// @vitest-environment jsdom
// The output fields start from the defaults table, and every reader of an
// empty field falls back to the value that field starts with.
import { describe, expect, it, vi } from "vitest";

import { Bus } from "../../src/bus";
import { outputElements } from "../../src/dom";
import { freshSet } from "../../src/model/records";
import { initOutput } from "../../src/output/output_area";
import type { OutputFieldValues } from "../../src/output/cover_request";
import { buildUiObject, readUiObject } from "../../src/settings/settings_document";
import { fakeBackend } from "../support/fake_backend";
import { mountPageMarkup, pageRef, SEED } from "../support/fixtures";

function start() {
  mountPageMarkup();
  const backend = fakeBackend();
  const output = initOutput(outputElements(), new Bus(), {
    call: backend.call,
    sets: () => [{ ...freshSet(SEED), front: pageRef(1) }],
    freshSet: () => freshSet(SEED),
    prepareSpineSets: () => false,
    makeSpines: async () => 0,
    redrawSets: vi.fn(),
    readFrontText: async () => null,
  });
  return { output, el: outputElements() };
}

const uiOf = (fields: OutputFieldValues) =>
  buildUiObject({
    fields,
    defaultThickness: 10,
    legacyPrintSide: "double",
    heldConfig: null,
    defaults: { paperKey: SEED.paperKey, printSide: SEED.printSide },
    selected: 0,
    sets: [],
  });

const textFields = ["bleed", "cropGap", "paperW", "paperH", "topMargin", "rightMargin", "spineX", "spineY", "cropW", "cropH"] as const;

describe("output setting defaults", () => {
  it("shows the start values in the page's fields, check boxes and crop mark dialog", () => {
    const { el } = start();
    expect([el.txtBleed.value, el.txtCropGap.value, el.txtPaperW.value, el.txtPaperH.value, el.txtTopMargin.value, el.txtRightMargin.value])
      .toEqual(["0.0", "3", "470", "315", "3", "5"]);
    expect([el.txtSpineX.value, el.txtSpineY.value, el.txtCropW.value, el.txtCropH.value]).toEqual(["0", "0", "210", "297"]);
    expect([el.chkCropMark.checked, el.chkPaperSize.checked, el.chkPageCrop.checked, el.chkUpload.checked, el.selUploadFiles.value])
      .toEqual([true, false, false, false, "single"]);
    expect([el.setCropMarkWidth.value, el.setCropMarkLen.value, el.setCropMarkGap.value]).toEqual(["0.5", "3", "3"]);
  });

  it.each(textFields)("an emptied %s gives the request and the settings document its start value", async (name) => {
    const { output } = start();
    const startFields = output.fieldValues();
    const startRequest = await output.buildRequest();
    output.setFieldValues({ [name]: "" });
    expect(output.fieldValues()[name]).toBe("");
    expect(await output.buildRequest()).toEqual(startRequest);
    expect(uiOf(output.fieldValues())).toEqual(uiOf(startFields));
  });

  it("a loaded document without members gives every field its start value", () => {
    const { output } = start();
    const start_ = output.fieldValues();
    const applied = readUiObject({}).fields;
    for (const name of textFields) expect(Number(applied[name])).toBe(Number(start_[name]));
  });
});
