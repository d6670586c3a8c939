// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { BUILT_IN_PAPERS, libraryPapers, normalizePaperKey, papers, setPaperLibrary, addVisitingPapers, paperFor } from "../../src/model/paper";
import { PaperListEdit, readMicrometres } from "../../src/papers/paper_edit";
import { fillPaperSelect } from "../../src/widgets/selects";

afterEach(() => setPaperLibrary(null));

describe("thickness as a shop gives it", () => {
  it.each([
    ["92", "um", 92],
    ["92.5", "um", 92.5],
    ["0", "um", 0], // saving the list refuses it, naming the row
    ["508", "ppi", 100], // 508 pages per inch: 254 sheets, 100 um each
    ["540", "ppi", 94.1],
    ["1.2 × 80", "bulk", 96],
    ["1.25x100g", "bulk", 125],
    ["1.2*80", "bulk", 96],
    ["", "um", null],
    ["두꺼움", "um", null],
    ["0", "ppi", null],
    ["80", "bulk", null],
  ] as const)("%s as %s -> %s um", (text, unit, want) => {
    expect(readMicrometres(text, unit)).toBe(want);
  });
});

describe("the library", () => {
  it("keeps the eight fixed papers first and as they are, whatever a stored list says", () => {
    setPaperLibrary([
      { key: "u1", label: "우리 미색 80g", micrometres: 92 },
      { key: "m80", label: "바뀐 이름", micrometres: 1 },
    ]);
    expect(papers().map((p) => p.key)).toEqual(["m80", "m70", "m100", "j60", "j70", "b80", "b70", "b100", "u1"]);
    expect(paperFor("m80")).toEqual({ key: "m80", label: "미색모조 80g", micrometres: 94 });
    expect(normalizePaperKey("u1")).toBe("u1");
    expect(normalizePaperKey("a250")).toBe("m80"); // removed by the shop
    setPaperLibrary(null);
    expect(papers()).toEqual(BUILT_IN_PAPERS);
    expect(paperFor("a250").micrometres).toBe(255);
  });

  it("lists every stock in the selects, keeping their choice, and refills on change", () => {
    const select = document.createElement("select");
    fillPaperSelect(select);
    expect(select.options.length).toBe(15);
    select.value = "s120";
    setPaperLibrary([...BUILT_IN_PAPERS, { key: "u1", label: "우리 미색 80g", micrometres: 92 }]);
    fillPaperSelect(select);
    expect(select.value).toBe("s120");
    expect([...select.options].map((o) => o.text).at(-1)).toBe("우리 미색 80g");
  });

  it("resolves a document's visiting stocks this run without storing them", () => {
    addVisitingPapers([{ key: "d1", label: "문서 용지", micrometres: 101 }]);
    expect(paperFor("d1").micrometres).toBe(101);
    expect(libraryPapers().some((p) => p.key === "d1")).toBe(false);
    // Stored after all: it is the library's then, once.
    setPaperLibrary([...BUILT_IN_PAPERS, { key: "d1", label: "문서 용지", micrometres: 101 }]);
    expect(papers().filter((p) => p.key === "d1")).toHaveLength(1);
  });
});

describe("editing the library", () => {
  it("adds with new keys, moves and removes only the shop's stocks", () => {
    const edit = new PaperListEdit(BUILT_IN_PAPERS);
    const added = edit.add("  우리 미색 80g ", 92);
    expect(added.label).toBe("우리 미색 80g");
    expect(BUILT_IN_PAPERS.some((p) => p.key === added.key)).toBe(false);
    expect(edit.add("또 하나", 90).key).not.toBe(added.key);
    const first = edit.rows.findIndex((p) => p.key === "b120");
    expect(edit.move(first, -1)).toBe(false); // into the fixed papers
    expect(edit.move(0, 1)).toBe(false); // a fixed paper
    expect(edit.remove(0)).toBe(false);
    expect(edit.move(first, 1)).toBe(true);
    expect(edit.rows[first + 1].key).toBe("b120");
    edit.rename(0, "바꿈");
    expect(edit.rows[0].label).toBe("미색모조 80g");
    expect(edit.remove(first + 1)).toBe(true);
    expect(edit.rows.some((p) => p.key === "b120")).toBe(false);
    expect(edit.stocks().at(-1)).toEqual({ key: "u17", name: "또 하나", micrometres: 90 });
  });

  it("merges a CSV: same names take its thickness, new names are added, fixed papers stay", () => {
    const edit = new PaperListEdit(BUILT_IN_PAPERS);
    const result = edit.merge([
      { name: "미색모조 80g", micrometres: 92 },
      { name: "스노우지 100g", micrometres: 97 },
      { name: "백상지 120g", micrometres: 135 },
      { name: "우리 미색 80g", micrometres: 92.5 },
    ]);
    expect(result).toEqual({ added: 1, changed: 1, kept: 1 });
    expect(edit.rows.find((p) => p.key === "m80")!.micrometres).toBe(94);
    expect(edit.rows.find((p) => p.key === "s100")!.micrometres).toBe(97);
    expect(edit.rows.at(-1)).toMatchObject({ label: "우리 미색 80g", micrometres: 92.5 });
  });
});
