import { describe, expect, it } from "vitest";
import { pagesPayload, parseDragPayload } from "../../src/model/drag_payload";
import { fileNameOf, pageKey, sizeText } from "../../src/model/page_identity";
import { RenderCache, type CachedPicture } from "../../src/pages/render_cache";
import { forgetFileVersion, noteFileVersion } from "../../src/pages/file_versions";
import { MAX_PICTURE_WIDTH, pictureAddress } from "../../src/pages/page_pictures";
import { bandBox, bandSelection, clickSelection } from "../../src/pages/selection";
import { loadToolbarDefaults, storeToolbarDefaults, TOOLBAR_DEFAULTS_KEY } from "../../src/sets/toolbar_defaults";

describe("page identity", () => {
  it("tells pages apart by the exact path and the page number", () => {
    const key = (filePath: string, pageNo = 3) => pageKey({ filePath, pageNo });
    expect(key("/work/book.pdf")).toBe(key("/work/book.pdf"));
    for (const other of ["/work/BOOK.pdf", "/work/book.PDF", "/Work/book.pdf", "\\work\\book.pdf"]) {
      expect(key(other)).not.toBe(key("/work/book.pdf"));
    }
    expect(key("/a.pdf", 3)).not.toBe(key("/a.pdf", 4));
  });

  it("names files after the last slash of either kind and shows sizes as 210 x297", () => {
    expect(fileNameOf("D:\\work/sub\\book.pdf")).toBe("book.pdf");
    expect(fileNameOf("/home/u/a b.pdf")).toBe("a b.pdf");
    expect(fileNameOf("plain.pdf")).toBe("plain.pdf");
    expect(sizeText({ widthMM: 209.6, heightMM: 297.2 })).toBe("210 x297");
  });
});

describe("drag payloads", () => {
  it("carries pages with their six members and fills missing rotate and label", () => {
    const text = pagesPayload([
      { pageNo: 2, filePath: "/a.pdf", widthMM: 210, heightMM: 297, rotate: 90, label: "00002", isBlank: true },
    ]);
    expect(JSON.parse(text)).toEqual({
      pages: [{ pageNo: 2, filePath: "/a.pdf", widthMM: 210, heightMM: 297, rotate: 90, label: "00002" }],
    });
    const parsed = parseDragPayload('{"pages":[{"pageNo":1,"filePath":"/a.pdf","widthMM":210,"heightMM":297}]}');
    expect(parsed).toEqual({
      kind: "pages",
      pages: [{ pageNo: 1, filePath: "/a.pdf", widthMM: 210, heightMM: 297, rotate: 0, label: "" }],
    });
  });

  it("reads slot moves", () => {
    expect(parseDragPayload('{"slotMove":{"setIndex":2,"slotType":"spine"}}')).toEqual({
      kind: "slotMove",
      move: { setIndex: 2, slotType: "spine" },
    });
  });

  it.each([
    "",
    "not json",
    "null",
    '{"pages":[]}',
    '{"pages":[{"pageNo":"1","filePath":"/a.pdf"}]}',
    '{"pages":[null]}',
    '{"slotMove":{"setIndex":-1,"slotType":"back"}}',
    '{"slotMove":{"setIndex":0,"slotType":"cover"}}',
    '{"other":1}',
  ])("ignores an unreadable payload: %s", (text) => {
    expect(parseDragPayload(text)).toBeNull();
  });
});

describe("selection", () => {
  it("a plain click selects one card; Ctrl/Shift toggles", () => {
    expect(clickSelection([1, 2], 5, false)).toEqual([5]);
    expect(clickSelection([1, 2], 5, true)).toEqual([1, 2, 5]);
    expect(clickSelection([1, 2, 5], 2, true)).toEqual([1, 5]);
  });

  it("the band selects exactly the cards it touches, dragged in any direction", () => {
    // Three cards in a row, 72 px wide with 5 px gaps, and one below the first.
    const cards = [
      { left: 0, top: 0, right: 72, bottom: 100 },
      { left: 77, top: 0, right: 149, bottom: 100 },
      { left: 154, top: 0, right: 226, bottom: 100 },
      { left: 0, top: 105, right: 72, bottom: 205 },
    ];
    expect(bandSelection(cards, bandBox(100, 50, 160, 60))).toEqual([1, 2]);
    expect(bandSelection(cards, bandBox(30, 150, 10, 20))).toEqual([0, 3]);
    expect(bandSelection(cards, bandBox(73, 101, 76, 104))).toEqual([]);
  });
});

describe("page picture addresses", () => {
  it("name the file, page, whole width within the hosts' limit and rotation", () => {
    const q = (a: string) => Object.fromEntries(new URLSearchParams(a.slice(a.indexOf("?") + 1)));
    expect(pictureAddress("/책/a b&c.pdf", 3, 120, 0).startsWith("page-image?")).toBe(true);
    expect(q(pictureAddress("/책/a b&c.pdf", 3, 120, 0))).toEqual({ path: "/책/a b&c.pdf", page: "3", w: "120", rot: "0" });
    expect(q(pictureAddress("C:\\x.pdf", 1, 586.6, 270)).w).toBe("587");
    expect(q(pictureAddress("/x.pdf", 1, 99999, 90)).w).toBe(String(MAX_PICTURE_WIDTH));
    expect(q(pictureAddress("/x.pdf", 1, 0.2, 90)).w).toBe("1");
  });

  it("carry the file's version: a file saved again gets new addresses, other files keep theirs", () => {
    const q = (a: string) => Object.fromEntries(new URLSearchParams(a.slice(a.indexOf("?") + 1)));
    const address = (path: string) => pictureAddress(path, 1, 120, 0, { x: 10, width: 20 });
    expect(noteFileVersion("/w/merged.pdf", "801:1f:2000:5")).toBe(false);
    expect(noteFileVersion("/w/other.pdf", "801:20:300:7")).toBe(false);
    const first = address("/w/merged.pdf");
    const other = address("/w/other.pdf");
    expect(q(first)).toMatchObject({ path: "/w/merged.pdf", v: "801:1f:2000:5", bx: "10", bw: "20" });
    expect(noteFileVersion("/w/merged.pdf", "801:1f:2000:5")).toBe(false);
    expect(address("/w/merged.pdf")).toBe(first);
    expect(noteFileVersion("/w/merged.pdf", "801:1f:2400:9")).toBe(true);
    expect(address("/w/merged.pdf")).not.toBe(first);
    expect(address("/w/other.pdf")).toBe(other);
    forgetFileVersion("/w/merged.pdf");
    expect(q(address("/w/merged.pdf")).v).toBeUndefined();
  });
});

describe("render cache", () => {
  // An encoded picture of w x h pixels taking four bytes a pixel.
  const pic = (w: number, h: number): CachedPicture => ({
    kind: "encoded",
    blob: new Blob([]),
    bytes: w * h * 4,
    width: w,
    height: h,
  });

  it("drops the pictures of one file by its path prefix only", () => {
    const c = new RenderCache();
    c.set("/a.pdf#1#w120", pic(10, 10));
    c.set("/a.pdf#2#r0#pr0#front#t10#b0#20x20", pic(10, 10));
    c.set("/a.pdf.bak#1#w120", pic(10, 10));
    c.removeFile("/a.pdf");
    expect(c.get("/a.pdf#1#w120")).toBeUndefined();
    expect(c.get("/a.pdf.bak#1#w120")).toBeDefined();
    expect(c.size).toBe(1);
  });

  it("keeps within its memory budget by dropping the least recently used", () => {
    const c = new RenderCache(3 * 400); // three 10x10 pictures
    c.set("a", pic(10, 10));
    c.set("b", pic(10, 10));
    c.set("c", pic(10, 10));
    c.get("a"); // a is now the most recent
    c.set("d", pic(10, 10));
    expect(["a", "b", "c", "d"].map((k) => c.get(k) !== undefined)).toEqual([true, false, true, true]);
    expect(c.usedBytes).toBe(1200);
    c.set("huge", pic(100, 100)); // larger than the budget: kept alone
    expect(c.size).toBe(1);
    c.clear();
    expect([c.size, c.usedBytes]).toEqual([0, 0]);
  });

  it("gives a file's pictures a new version when they are dropped, by removing the file or clearing all", () => {
    const c = new RenderCache();
    const a0 = c.version("/a.pdf");
    const b0 = c.version("/b.pdf");
    c.removeFile("/a.pdf");
    const a1 = c.version("/a.pdf");
    expect(a1).not.toBe(a0);
    expect(c.version("/b.pdf")).toBe(b0);
    c.clear();
    expect([c.version("/a.pdf"), c.version("/b.pdf")].filter((v) => v === a1 || v === b0)).toEqual([]);
  });
});

describe("toolbar defaults storage", () => {
  const store = (init: Record<string, string> = {}) => {
    const data = new Map(Object.entries(init));
    return {
      data,
      getItem: (k: string) => data.get(k) ?? null,
      setItem: (k: string, v: string) => void data.set(k, v),
    };
  };

  it.each([
    [undefined, { paperKey: "m80", printSide: "double" }],
    ["{broken", { paperKey: "m80", printSide: "double" }],
    ['{"paperKey":"b70","printSide":"single"}', { paperKey: "b70", printSide: "single" }],
    ['{"paperKey":"j100","printSide":"both"}', { paperKey: "j70", printSide: "double" }],
    ['{"paperKey":"nope"}', { paperKey: "m80", printSide: "double" }],
  ])("stored %s reads as %o", (raw, want) => {
    const s = store(raw === undefined ? {} : { [TOOLBAR_DEFAULTS_KEY]: raw });
    expect(loadToolbarDefaults(s)).toEqual(want);
  });

  it("writes the JSON object under its key and survives a failing store", () => {
    const s = store();
    storeToolbarDefaults({ paperKey: "b100", printSide: "single" }, s);
    expect(JSON.parse(s.data.get(TOOLBAR_DEFAULTS_KEY)!)).toEqual({ paperKey: "b100", printSide: "single" });
    const failing = { getItem: () => { throw new Error("denied"); }, setItem: () => { throw new Error("full"); } };
    expect(() => storeToolbarDefaults({ paperKey: "m80", printSide: "double" }, failing)).not.toThrow();
    expect(loadToolbarDefaults(failing)).toEqual({ paperKey: "m80", printSide: "double" });
  });
});
