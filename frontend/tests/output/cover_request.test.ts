import { describe, expect, it, vi } from "vitest";
import { buildCoverRequest, type OutputFieldValues } from "../../src/output/cover_request";
import { readNumber, readNumberOr } from "../../src/model/read_number";
import type { FrontText, PageRef, SetRecord } from "../../src/model/types";
import { pageRef, setRecord as set } from "../support/fixtures";

function page(pageNo: number, over: Partial<PageRef> = {}): PageRef {
  return pageRef(pageNo, { filePath: "/src/book.pdf", widthMM: 216, heightMM: 303, ...over });
}

const fields = (over: Partial<OutputFieldValues> = {}): OutputFieldValues => ({
  bleed: "0.0",
  cropMark: true,
  cropGap: "3",
  paperSize: false,
  paperW: "470",
  paperH: "315",
  topMargin: "3",
  rightMargin: "5",
  spineX: "0",
  spineY: "0",
  pageCrop: false,
  cropW: "210",
  cropH: "297",
  ...over,
});

const noText = async (): Promise<FrontText | null> => null;

let notices: string[] = [];

async function build(
  sets: SetRecord[],
  f: Partial<OutputFieldValues> = {},
  config: object | null = null,
  read: (set: SetRecord) => Promise<FrontText | null> = noText,
) {
  return buildCoverRequest({ sets, fields: fields(f), config, freshSet: () => set(), readFrontText: read, notice: (t) => notices.push(t) });
}

describe("reading fields as numbers", () => {
  it.each([
    ["12mm", 12],
    ["2.5mm", 2.5],
    [" 7 ", 7],
    ["-2", -2],
    ["+3", 3],
    [".5", 0.5],
    ["3.", 3],
    ["1e3", 1],
    ["0.0", 0],
    ["abc", null],
    ["", null],
    ["mm12", null],
    ["-", null],
  ])("%j reads %j", (text, expected) => {
    expect(readNumber(text)).toBe(expected);
  });

  it("falls back when a field reads no number or 0", () => {
    expect(readNumberOr("0", 3)).toBe(3);
    expect(readNumberOr("abc", 5)).toBe(5);
    expect(readNumberOr("-2", 0)).toBe(-2);
  });
});

describe("cover request", () => {
  it("reads every output field with its default", async () => {
    const r = await build([set({ front: page(1) })], {
      topMargin: "0",
      rightMargin: "0",
      spineX: "-2",
      spineY: "1.5mm",
      cropGap: "2.5mm",
      paperW: "abc",
      paperH: "",
      bleed: "3mm",
      cropW: "0",
      cropH: "300",
      paperSize: true,
      cropMark: false,
      pageCrop: true,
    });
    expect(r).toMatchObject({
      paperWidth: 470,
      paperHeight: 315,
      topMargin: 3,
      rightMargin: 5,
      spineOffsetX: -2,
      spineOffsetY: 1.5,
      cropGap: 2.5,
      cropMarkGap: 2.5,
      bleed: 3,
      cropWidth: 210,
      cropHeight: 300,
      usePaperSize: true,
      useCropMark: false,
      usePageCrop: true,
      cropMarkWidth: 0.5,
      cropMarkLen: 3,
      setCount: 1,
    });
  });

  it("takes crop mark width and length from the held configuration, 0 meaning the defaults", async () => {
    expect(await build([set({ front: page(1) })], {}, { cropMarkWidth: 1.2, cropMarkLen: 6 })).toMatchObject({ cropMarkWidth: 1.2, cropMarkLen: 6 });
    expect(await build([set({ front: page(1) })], {}, { cropMarkWidth: 0, cropMarkLen: 0 })).toMatchObject({ cropMarkWidth: 0.5, cropMarkLen: 3 });
  });

  it("sends front, spine and back per set; empty slots and missing backs as blank pages", async () => {
    const r = await build([
      set({ front: page(7, { label: "" }), spine: page(8), rotate: [90, 180, 270] }),
      set({ front: null, spine: null, back: page(3, { widthMM: 0, heightMM: 0 }) }),
    ]);
    expect(r.coverPages).toEqual([
      { pageNo: 7, pageLabel: "00007", widthMM: 216, heightMM: 303, rotate: 270, filePath: "/src/book.pdf" },
      { pageNo: 8, pageLabel: "00008", widthMM: 216, heightMM: 303, rotate: 180, filePath: "/src/book.pdf" },
      { pageNo: 0, pageLabel: "blank", widthMM: 216, heightMM: 303, rotate: 90, filePath: "None" },
      { pageNo: 0, pageLabel: "blank", widthMM: 210, heightMM: 297, rotate: 0, filePath: "None" },
      { pageNo: 0, pageLabel: "blank", widthMM: 210, heightMM: 297, rotate: 0, filePath: "None" },
      { pageNo: 3, pageLabel: "00003", widthMM: 210, heightMM: 297, rotate: 0, filePath: "/src/book.pdf" },
    ]);
  });

  it("sends the page number as a number beside a label that does not begin with it", async () => {
    const r = await build([set({ front: page(12, { label: "표지 앞면" }), spine: page(3, { label: "" }) })]);
    expect(r.coverPages.map((p) => [p.pageNo, p.pageLabel])).toEqual([
      [12, "표지 앞면"],
      [3, "00003"],
      [0, "blank"],
    ]);
  });

  it("sends per-set thicknesses and the first set's as the common one", async () => {
    const r = await build([set({ front: page(1), thickness: 4.7 }), set({ front: page(2), thickness: 9.4 })]);
    expect(r.thickness).toBe(4.7);
    expect(r.thicknesses).toEqual([4.7, 9.4]);
    const zero = await build([set({ front: page(1), thickness: 0 }), set({ front: page(2), thickness: 9.4 })]);
    expect(zero.thickness).toBe(10);
    expect(zero.thicknesses).toEqual([0, 9.4]);
  });

  it("sends each kept set's barcode in set order, an empty code for a set without one", async () => {
    const r = await build([
      set({ front: page(1), isbn: "979-11-6224-027-4", isbnAddon: "03810" }),
      set(), // holds no page: left out, and its code with it
      set({ front: page(2) }),
      set({ front: page(3), isbn: "9788956746425" }),
    ]);
    expect(r.barcodes).toEqual([
      { isbn: "979-11-6224-027-4", addon: "03810" },
      { isbn: "", addon: "" },
      { isbn: "9788956746425", addon: "" },
    ]);
  });

  it("sends every slot's own angle on its item and the set-wide angles as 0", async () => {
    // The first set's front, spine and back are turned, the second set's are upright:
    // nothing in the request may turn the second set's pages.
    const r = await build([
      set({ front: page(1), spine: page(2), back: page(3), rotate: [270, 180, 90] }),
      set({ front: page(4), spine: page(5), back: page(6), rotate: [0, 0, 0] }),
    ]);
    expect([r.rotate1, r.rotate2, r.rotate3]).toEqual([0, 0, 0]);
    expect(r.coverPages.map((p) => p.rotate)).toEqual([90, 180, 270, 0, 0, 0]);
  });

  it("never turns a typeset spine: it is made upright for its slot", async () => {
    const typeset = page(1, { filePath: "/tmp/quarvel-spine/spine_1.pdf", isAutoSpine: true });
    const r = await build([
      set({ front: page(1), spine: typeset, back: page(3), rotate: [0, 90, 0] }),
      set({ front: page(4), spine: page(5), back: page(6), rotate: [0, 90, 0] }),
    ]);
    expect(r.coverPages.map((p) => p.rotate)).toEqual([0, 0, 0, 0, 90, 0]);
  });

  it("holds exactly the sets that hold a page, in their order, and names those left out", async () => {
    notices = [];
    const r = await build([
      set({ front: page(1), thickness: 4.7 }),
      set({ thickness: 3 }),
      set({ spine: page(2), thickness: 5.5 }),
      set({ back: { ...page(0), filePath: "None", label: "blank", isBlank: true } }),
      set(),
      set({ back: page(3), thickness: 6 }),
    ]);
    expect(r.setCount).toBe(3);
    expect(r.thicknesses).toEqual([4.7, 5.5, 6]);
    expect(r.coverPages.filter((p) => p.filePath !== "None").map((p) => p.pageNo)).toEqual([1, 2, 3]);
    expect(notices).toEqual(["세트 2, 4, 5에는 페이지가 없어 표지에서 뺐습니다."]);
    notices = [];
    await build([set({ front: page(1) })]);
    expect(notices).toEqual([]);
  });

  it("makes a blank cover of all sets when none holds a page, and of one fresh set when there are none", async () => {
    notices = [];
    const blank = await build([set({ thickness: 4 }), set({ thickness: 6 })]);
    expect(blank.setCount).toBe(2);
    expect(blank.thicknesses).toEqual([4, 6]);
    expect(blank.coverPages.every((p) => p.pageLabel === "blank")).toBe(true);
    expect(notices).toEqual([]);
    const r = await build([]);
    expect(r.setCount).toBe(1);
    expect(r.coverPages.map((p) => p.pageLabel)).toEqual(["blank", "blank", "blank"]);
    expect(r.thicknesses).toEqual([10]);
  });

  it("reads front text once, stores it, and sends it with the front and spine only", async () => {
    const text: FrontText = { title: "제목", subtitle: "-부-", date: "2024.3", organization: "" };
    const read = vi.fn(async () => text);
    const withFront = set({ front: page(1) });
    const stored = set({ front: page(2), autoSpineFields: { title: "저장됨", subtitle: "", date: "", organization: "기관" } });
    const r = await build([withFront, stored, set({ back: page(9) })], {}, null, read);
    expect(read).toHaveBeenCalledTimes(1);
    expect(withFront.autoSpineFields).toEqual(text);
    const auto = (i: number) => [r.coverPages[i].autoTitle, r.coverPages[i].autoSubtitle, r.coverPages[i].autoDate, r.coverPages[i].autoOrganization];
    expect(auto(0)).toEqual(["제목", "-부-", "2024.3", ""]);
    expect(auto(1)).toEqual(["제목", "-부-", "2024.3", ""]);
    expect(r.coverPages[2].autoTitle).toBeUndefined();
    expect(auto(4)).toEqual(["저장됨", "", "", "기관"]);
    expect(r.coverPages[6].autoTitle).toBeUndefined(); // a set without front reads nothing
  });

  it("reads the front again when it was replaced since its text was read", async () => {
    let n = 0;
    const read = vi.fn(async (): Promise<FrontText | null> => ({ title: `제목 ${++n}`, subtitle: "", date: "", organization: "" }));
    const s = set({ front: page(1), back: page(9) });
    expect((await build([s], {}, null, read)).coverPages[0].autoTitle).toBe("제목 1");
    expect((await build([s], {}, null, read)).coverPages[0].autoTitle).toBe("제목 1");
    s.front = page(5);
    expect((await build([s], {}, null, read)).coverPages[1].autoTitle).toBe("제목 2");
    s.front = null;
    expect((await build([s], {}, null, read)).coverPages[1].autoTitle).toBeUndefined();
    expect(read).toHaveBeenCalledTimes(2);
  });

  it("asks for every front before any answer comes, and keeps each answer with its own set", async () => {
    // Answers come back in reverse order, only once every front was asked for.
    const asked: { pageNo: number; answer: (t: FrontText) => void }[] = [];
    const read = (s: SetRecord) =>
      new Promise<FrontText | null>((answer) => asked.push({ pageNo: s.front?.pageNo ?? 0, answer }));
    const sets = [1, 4, 7, 10].map((n) => set({ front: page(n), back: page(n + 2) }));
    const built = build(sets, {}, null, read);
    await vi.waitFor(() => expect(asked.map((a) => a.pageNo)).toEqual([1, 4, 7, 10]));
    for (const a of [...asked].reverse()) a.answer({ title: `제목 ${a.pageNo}`, subtitle: "", date: "", organization: "" });
    const r = await built;
    expect([0, 3, 6, 9].map((i) => r.coverPages[i].autoTitle)).toEqual(["제목 1", "제목 4", "제목 7", "제목 10"]);
    expect(sets.map((s) => s.autoSpineFields?.title)).toEqual(["제목 1", "제목 4", "제목 7", "제목 10"]);
  });

  it("goes on when a front cannot be read", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const r = await build([set({ front: page(1) })], {}, null, async () => {
      throw new Error("broken");
    });
    expect(r.coverPages[0].autoTitle).toBeUndefined();
    expect(warn).toHaveBeenCalled();
    warn.mockRestore();
  });
});
