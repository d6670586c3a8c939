// Flap slots and spreads on the set cards: 5p fills front, spine, back,
// front flap and back flap; flaps drop, swap, turn and clear like the other
// slots; a spread goes with its page from front to front.
import { describe, expect, it } from "vitest";
import {
  applyAllFive,
  applyAllFiveToast,
  clearFileFromSets,
  dropPagesOnSlot,
  emptySlot,
  placeSpread,
  rotateSlot,
  swapSlots,
} from "../../src/sets/placement";
import { slotAngle, type SetRecord } from "../../src/model/types";
import { pageRef, pageRefs, setRecord } from "../support/fixtures";

const fresh = () => setRecord();
const order = (s: SetRecord) =>
  [s.front, s.spine, s.back, s.frontFlap, s.backFlap].map((p) => p?.pageNo ?? null);

describe("flap slots", () => {
  it.each([
    [10, [[1, 2, 3, 4, 5], [6, 7, 8, 9, 10]]],
    [7, [[1, 2, 3, 4, 5], [6, 7, null, null, null]]],
    [3, [[1, 2, 3, null, null]]],
  ])("5p over %i pages fills front, spine, back, front flap, back flap", (count, want) => {
    const sets = applyAllFive(pageRefs(count), fresh);
    expect(sets.map(order)).toEqual(want);
  });

  it("5p tells the order, or that the last set is short", () => {
    expect(applyAllFiveToast(2, 10)).toBe("2개 세트를 앞면 → 세네카 → 뒷면 → 앞날개 → 뒷날개 순서로 적용했습니다.");
    expect(applyAllFiveToast(2, 7)).toContain("마지막 세트의 없는 슬롯은 빈 내용");
  });

  it("a flap swaps with another slot, page and angle together, and turns clockwise", () => {
    const a = setRecord({ front: pageRef(1), frontFlap: pageRef(4) });
    const b = setRecord({ back: pageRef(9), rotate: [90, 0, 0] });
    rotateSlot(a, "frontFlap");
    expect(slotAngle(a, "frontFlap")).toBe(90);
    const sets = [a, b];
    expect(swapSlots(sets, { setIndex: 0, slotType: "frontFlap" }, { setIndex: 1, slotType: "back" })).toBe(true);
    expect([a.frontFlap?.pageNo, b.back?.pageNo]).toEqual([9, 4]);
    expect([slotAngle(a, "frontFlap"), slotAngle(b, "back")]).toEqual([90, 90]);
    expect(swapSlots(sets, { setIndex: 0, slotType: "frontFlap" }, { setIndex: 0, slotType: "backFlap" })).toBe(true);
    expect([a.frontFlap ?? null, a.backFlap?.pageNo]).toEqual([null, 9]);
    expect(slotAngle(a, "backFlap")).toBe(90);
  });

  it("several pages dropped on a flap fill that flap of the following sets", () => {
    const sets = [setRecord()];
    dropPagesOnSlot(sets, 0, "backFlap", pageRefs(3), fresh);
    expect(sets.map((s) => s.backFlap?.pageNo)).toEqual([1, 2, 3]);
    expect(sets.every((s) => !s.frontFlap && !s.front)).toBe(true);
  });

  it("clearing a file empties its flaps and their angles", () => {
    const other = pageRef(2, { filePath: "/docs/b.pdf" });
    const s = setRecord({ frontFlap: pageRef(1), backFlap: other, flapRotate: { frontFlap: 270, backFlap: 90 } });
    expect(clearFileFromSets([s], (p) => p === "/docs/a.pdf")).toBe(1);
    expect(s.frontFlap).toBeNull();
    expect(slotAngle(s, "frontFlap")).toBe(0);
    expect(s.backFlap).toBe(other);
    expect(slotAngle(s, "backFlap")).toBe(90);
  });
});

describe("spreads", () => {
  it("a spread placed on a card is its front; emptying the front ends the spread", () => {
    const sets: SetRecord[] = [];
    placeSpread(sets, 1, pageRef(5), fresh);
    expect(sets).toHaveLength(2);
    expect(sets[1]).toMatchObject({ spread: true, front: { pageNo: 5 } });
    expect(sets[0].spread).toBe(false);
    emptySlot(sets[1], "front");
    expect(sets[1].spread).toBe(false);
  });

  it("moves with its page between fronts, and is a page anywhere else", () => {
    const a = setRecord({ front: pageRef(1), spread: true });
    const b = setRecord({ front: pageRef(2) });
    swapSlots([a, b], { setIndex: 0, slotType: "front" }, { setIndex: 1, slotType: "front" });
    expect([a.spread, b.spread]).toEqual([false, true]);
    expect(b.front?.pageNo).toBe(1);
    swapSlots([a, b], { setIndex: 1, slotType: "front" }, { setIndex: 0, slotType: "back" });
    expect([a.back?.pageNo, b.spread]).toEqual([1, false]);
  });
});
