// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";

// Drawing is not needed to read the field.
vi.mock("../../src/pages/pdf_service", () => ({}));

import { currentBleed } from "../../src/sets/sets_area";

describe("bleed read for the preview", () => {
  afterEach(() => {
    document.body.innerHTML = "";
  });

  it.each([
    ["3", 3],
    ["3mm", 3],
    [" 2.5 mm", 2.5],
    ["abc", 0],
    ["", 0],
    ["-2", 0],
  ])("reads %j as %d, as the cover request does", (text, want) => {
    document.body.innerHTML = `<input id="txtBleed" value="${text}">`;
    expect(currentBleed()).toBe(want);
  });

  it("is 0 without a bleed field", () => {
    expect(currentBleed()).toBe(0);
  });
});
