import { describe, expect, it } from "vitest";
import {
  applyAllThree,
  applyAllThreeToast,
  applyAllTwo,
  applyAllTwoToast,
  clearFileFromSets,
  DOUBLE_CLICK_ORDER,
  dropOnPreviewArea,
  dropPagesOnSlot,
  emptySlot,
  MOVE_SELECTED_ORDER,
  placeInFirstEmpty,
  rotateAllFaces,
  rotateAllSpines,
  rotateSlot,
  swapSlots,
} from "../../src/sets/placement";
import { computeSetThickness } from "../../src/model/records";
import type { PageRef, SetRecord } from "../../src/model/types";
import { pageRef, pageRefs, setRecord } from "../support/fixtures";

const fresh = () => setRecord();
const page = (n: number, path = "/docs/a.pdf"): PageRef => pageRef(n, { filePath: path });
const pages = (count: number) => pageRefs(count);
const nos = (s: SetRecord) => [s.back?.pageNo ?? null, s.spine?.pageNo ?? null, s.front?.pageNo ?? null];

describe("apply all", () => {
  it("3p makes ceil(p/3) sets front, spine, back and leaves missing slots empty", () => {
    const sets = applyAllThree(pages(7), fresh);
    expect(sets.map(nos)).toEqual([
      [3, 2, 1],
      [6, 5, 4],
      [null, null, 7],
    ]);
    expect(applyAllThreeToast(3, 7)).toBe(
      "3개 세트에 7개 페이지를 모두 적용했습니다. 마지막 세트의 없는 슬롯은 빈 내용으로 처리됩니다.",
    );
    expect(applyAllThreeToast(10, 30)).toBe("10개 세트를 앞면 → 세네카 → 뒷면 순서로 적용했습니다.");
  });

  it("2p pairs front and spine and gives every set a blank back sized like its front", () => {
    const src = pages(5);
    src[4] = { ...src[4], widthMM: 148, heightMM: 210 };
    const sets = applyAllTwo(src, fresh);
    expect(sets.map((s) => [s.front?.pageNo, s.spine?.pageNo ?? null])).toEqual([
      [1, 2],
      [3, 4],
      [5, null],
    ]);
    for (const s of sets) {
      expect(s.back).toMatchObject({ pageNo: 0, filePath: "None", label: "blank", isBlank: true, rotate: 0 });
    }
    expect(sets[2].back).toMatchObject({ widthMM: 148, heightMM: 210 });
    expect(applyAllTwoToast(3, 5)).toBe(
      "3개 세트에 5개 페이지를 모두 적용했습니다. 마지막 세트의 책등은 빈 내용이고 뒷면은 빈 페이지입니다.",
    );
    expect(applyAllTwoToast(15, 30)).toBe("15개 세트를 앞면 → 세네카 순서로 적용하고 뒷면을 빈 페이지로 처리했습니다.");
  });

  it("copies pages so that sets never share the page list's objects", () => {
    const src = pages(3);
    const [set] = applyAllThree(src, fresh);
    set.front!.rotate = 90;
    expect(src[0].rotate).toBe(0);
  });
});

describe("first empty slot", () => {
  it("preview drops look at front, back, spine; double-click and move-selected at front, spine, back", () => {
    const a: SetRecord[] = [fresh()];
    dropOnPreviewArea(a, pages(4), fresh);
    expect(a.map(nos)).toEqual([
      [2, 3, 1],
      [null, null, 4],
    ]);

    const b: SetRecord[] = [fresh()];
    for (const p of pages(4)) placeInFirstEmpty(b, p, DOUBLE_CLICK_ORDER, fresh);
    expect(b.map(nos)).toEqual([
      [3, 2, 1],
      [null, null, 4],
    ]);
    expect(MOVE_SELECTED_ORDER).toEqual(DOUBLE_CLICK_ORDER);
  });

  it("fills a hole in an earlier set before later sets and counts a blank back as filled", () => {
    const sets = applyAllTwo(pages(3), fresh); // set 2 has no spine
    sets[0].spine = null;
    placeInFirstEmpty(sets, page(9), DOUBLE_CLICK_ORDER, fresh);
    placeInFirstEmpty(sets, page(10), DOUBLE_CLICK_ORDER, fresh);
    placeInFirstEmpty(sets, page(11), DOUBLE_CLICK_ORDER, fresh);
    expect(sets.map((s) => s.spine?.pageNo ?? null)).toEqual([9, 10, null]);
    expect(sets[2].front?.pageNo).toBe(11);
  });
});

describe("drops on a slot", () => {
  it("several pages onto the spine of set 2 fill spine, front, then the back of a new set 3", () => {
    const sets: SetRecord[] = [fresh(), fresh()];
    dropPagesOnSlot(sets, 1, "spine", pages(3), fresh);
    expect(sets.map(nos)).toEqual([
      [null, null, null],
      [null, 1, 2],
      [3, null, null],
    ]);
  });

  it("one page replaces the slot, keeps its angle, creates missing sets and reports a front", () => {
    const sets: SetRecord[] = [fresh()];
    sets[0].rotate = [0, 0, 90];
    sets[0].front = page(1);
    expect(dropPagesOnSlot(sets, 0, "front", [page(5)], fresh).frontSet).toBe(0);
    expect(sets[0].front?.pageNo).toBe(5);
    expect(sets[0].rotate[2]).toBe(90);
    expect(dropPagesOnSlot(sets, 2, "back", [page(6)], fresh).frontSet).toBeNull();
    expect(sets.length).toBe(3);
  });

  it("a page dropped into the spine ends the typeset spine", () => {
    const sets: SetRecord[] = [fresh()];
    sets[0].spineAuto = true;
    sets[0].spine = { ...page(1, "/tmp/spine.pdf"), isAutoSpine: true };
    dropPagesOnSlot(sets, 0, "spine", [{ ...page(2), isAutoSpine: true }], fresh);
    expect(sets[0].spineAuto).toBe(false);
    expect(sets[0].spine).toMatchObject({ pageNo: 2, isAutoSpine: false });
  });
});

describe("slot moves", () => {
  it("swap pages with their angles across sets; a typeset spine elsewhere in the set stays", () => {
    const sets = applyAllThree(pages(6), fresh);
    sets[0].rotate = [90, 0, 270];
    sets[1].spineAuto = true;
    expect(swapSlots(sets, { setIndex: 0, slotType: "front" }, { setIndex: 1, slotType: "back" })).toBe(true);
    expect(sets.map(nos)).toEqual([
      [3, 2, 6],
      [1, 5, 4],
    ]);
    expect(sets[0].rotate).toEqual([90, 0, 0]);
    expect(sets[1].rotate).toEqual([270, 0, 0]);
    expect(sets[1].spineAuto).toBe(true);
  });

  // A page the user moves into a spine slot is theirs: the set's typeset-spine
  // flag goes, so that making the cover does not typeset over it.
  it.each([
    ["a page moved into a typeset spine's slot", { setIndex: 0, slotType: "front" }, { setIndex: 1, slotType: "spine" }, [false, false]],
    ["the typeset spine moved to the other set's spine", { setIndex: 1, slotType: "spine" }, { setIndex: 0, slotType: "spine" }, [false, false]],
    ["the typeset spine moved to a face of its own set", { setIndex: 1, slotType: "spine" }, { setIndex: 1, slotType: "back" }, [false, false]],
  ] as const)("%s clears the flag for every spine slot that received another page", (_, from, to, flags) => {
    const sets = applyAllThree(pages(6), fresh);
    sets[1].spine = { ...page(1, "/tmp/spine.pdf"), isAutoSpine: true };
    sets[1].spineAuto = true;
    swapSlots(sets, from, to);
    expect([sets[0].spineAuto, sets[1].spineAuto]).toEqual(flags);
    for (const s of sets) for (const p of [s.front, s.spine, s.back]) expect(p?.isAutoSpine ?? false).toBe(false);
  });

  it("onto the same slot, or a set that does not exist, changes nothing", () => {
    const sets = applyAllThree(pages(3), fresh);
    expect(swapSlots(sets, { setIndex: 0, slotType: "spine" }, { setIndex: 0, slotType: "spine" })).toBe(false);
    expect(swapSlots(sets, { setIndex: 0, slotType: "spine" }, { setIndex: 4, slotType: "spine" })).toBe(false);
    expect(sets.map(nos)).toEqual([[3, 2, 1]]);
  });

  it("moving into an empty slot leaves the source empty", () => {
    const sets = applyAllThree(pages(1), fresh);
    swapSlots(sets, { setIndex: 0, slotType: "front" }, { setIndex: 0, slotType: "back" });
    expect(sets.map(nos)).toEqual([[1, null, null]]);
  });
});

describe("emptying slots", () => {
  it("emptying a front with a typeset spine removes that spine too", () => {
    const s = applyAllThree(pages(3), fresh)[0];
    s.spineAuto = true;
    emptySlot(s, "front");
    expect(nos(s)).toEqual([3, null, null]);
    expect(s.spineAuto).toBe(false);
  });

  it("emptying a front keeps a spine placed by hand", () => {
    const s = applyAllThree(pages(3), fresh)[0];
    emptySlot(s, "front");
    expect(nos(s)).toEqual([3, 2, null]);
  });

  it("removing a file empties its slots by normalised path and resets their angles", () => {
    const sets = applyAllThree([page(1, "C:/Work/A.pdf"), page(2, "c:\\work\\b.pdf"), page(3, "c:\\work\\a.PDF")], fresh);
    sets[0].rotate = [90, 90, 90];
    const n = clearFileFromSets(sets, (p) => p.replace(/\//g, "\\").toLowerCase() === "c:\\work\\a.pdf");
    expect(n).toBe(2);
    expect(nos(sets[0])).toEqual([null, 2, null]);
    expect(sets[0].rotate).toEqual([0, 90, 0]);
  });
});

describe("rotations", () => {
  it("turns the front counter-clockwise and the spine and back clockwise", () => {
    const s = fresh();
    rotateSlot(s, "front");
    rotateSlot(s, "spine");
    rotateSlot(s, "back");
    rotateSlot(s, "back");
    expect(s.rotate).toEqual([180, 90, 270]);
    s.rotate = [270, 270, 0];
    rotateSlot(s, "back");
    rotateSlot(s, "spine");
    expect(s.rotate).toEqual([0, 0, 0]);
  });

  it("all faces: a set with only a front counts twice, turning its back and front", () => {
    const only = fresh();
    only.front = page(1);
    const empty = fresh();
    const backOnly = fresh();
    backOnly.back = page(2);
    const sets = [only, empty, backOnly];
    expect(rotateAllFaces(sets)).toBe(3);
    expect(sets.map((s) => s.rotate)).toEqual([
      [90, 0, 270],
      [0, 0, 0],
      [90, 0, 0],
    ]);
    expect(rotateAllFaces([fresh()])).toBe(0);
  });

  it("all spines turns only sets with a spine page", () => {
    const sets = applyAllThree(pages(4), fresh);
    sets[0].rotate[1] = 270;
    expect(rotateAllSpines(sets)).toBe(1);
    expect(sets.map((s) => s.rotate[1])).toEqual([0, 0]);
  });
});

describe("set thickness", () => {
  it("follows the toolbar defaults unless the set's settings are fixed", () => {
    const s = fresh();
    s.pageCount = 200;
    computeSetThickness(s, { paperKey: "m80", printSide: "double" });
    expect(s.thickness).toBe(9.4);
    computeSetThickness(s, { paperKey: "b100", printSide: "single" });
    expect([s.paperKey, s.printSide, s.thickness]).toEqual(["b100", "single", 22]);
    s.bulkSettingsApplied = true;
    s.paperKey = "j80";
    computeSetThickness(s, { paperKey: "m80", printSide: "double" });
    expect([s.paperKey, s.printSide, s.thickness]).toEqual(["j70", "single", 20.6]);
  });
});
