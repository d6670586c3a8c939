import { describe, expect, it } from "vitest";
import { tidyAddon, typeCode } from "../../src/model/barcode_fields";
import { setRecord } from "../support/fixtures";

describe("barcode fields", () => {
  it.each([
    ["03810", "03810"],
    ["3810", "03810"], // a spreadsheet's number lost its leading zero
    ["7", "00007"],
    [" 13320 ", "13320"],
    ["", ""],
    ["12a45", "12a45"], // not a number: kept for the backend's message
    ["123456", "123456"],
  ])("add-on %j is kept as %j", (typed, kept) => {
    expect(tidyAddon(typed)).toBe(kept);
  });

  it("puts the typed code into its field of the set, trimmed", () => {
    const set = setRecord();
    typeCode(set, "isbn", " 979-11-6224-027-4 ");
    typeCode(set, "addon", "3810");
    expect([set.isbn, set.isbnAddon]).toEqual(["979-11-6224-027-4", "03810"]);
  });
});
