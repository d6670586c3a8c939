// Reads front text through the backend's ReadPageText (faked here with the
// runs the backend gives for a page).
import { describe, expect, it, vi } from "vitest";
import { readFrontText, type CallBackend, type PageText } from "../../src/spinetext/read_front";
import type { TextRun } from "../../src/spinetext/front_text";
import { pageRef } from "../support/fixtures";

const H = 842;
const ref = pageRef(2, { filePath: "/books/front.pdf" });

/** A run of `size` points whose box starts `top` points below the page's top edge. */
function run(text: string, x: number, top: number, size: number): TextRun {
  return { text, fontSize: size, x, y: H - top - size, w: text.length * size, h: size * 1.2 };
}

/** A backend whose ReadPageText answers `page`; every call is recorded. */
function backend(page: unknown) {
  return vi.fn<CallBackend>(async (name) => {
    if (name !== "ReadPageText") throw `알 수 없는 작업: ${name}`;
    return page;
  });
}

describe("front text read by the backend", () => {
  const cover: PageText = {
    width: 595,
    height: H,
    runs: [
      run("한국의 전통 건축", 80, 160, 36),
      run("연구", 80, 110, 36),
      run("- 부제목 -", 80, 260, 18),
      run("2024. 3.", 80, 500, 14),
      run("본문 중간", 80, 530, 14),
      run("한국건축학회", 300, 760, 12),
      run("  ", 300, 700, 12),
    ],
  };

  it("asks for the page of the reference and sorts its runs by place and shape", async () => {
    const call = backend(cover);
    expect(await readFrontText(ref, call)).toEqual({
      title: "연구\n한국의 전통 건축",
      subtitle: "-부제목-",
      date: "2024. 3.",
      organization: "한국건축학회",
    });
    expect(call.mock.calls).toEqual([["ReadPageText", "/books/front.pdf", 2]]);
  });

  it("measures the bands on the height the backend reports (the page as shown)", async () => {
    // Turned a quarter, A4 is 595 high: y 297 lies at 0.50 from the top, y 89 at 0.85
    // (on an 842-high page the first would fall in the unused band).
    const at = (text: string, y: number): TextRun => ({ text, fontSize: 12, x: 10, y, w: 30, h: 14 });
    const turned: PageText = { width: H, height: 595, runs: [at("위쪽", 297), at("아래쪽", 89)] };
    expect(await readFrontText(ref, backend(turned))).toEqual({ title: "위쪽", subtitle: "", date: "", organization: "아래쪽" });
  });

  it("asks for page 1 when the reference has no page number", async () => {
    const call = backend(cover);
    await readFrontText({ ...ref, pageNo: 0 }, call);
    expect(call.mock.calls[0]).toEqual(["ReadPageText", "/books/front.pdf", 1]);
  });

  it("gives none without asking for a missing page or a None path", async () => {
    const call = backend(cover);
    expect(await readFrontText(null, call)).toBeNull();
    expect(await readFrontText({ ...ref, filePath: "None" }, call)).toBeNull();
    expect(call).not.toHaveBeenCalled();
  });

  it.each([
    ["a page without runs", { width: 595, height: H, runs: [] }],
    ["only unusable runs", { width: 595, height: H, runs: [run("※ ★", 80, 100, 30), { text: 7 }] }],
    ["an answer without runs", { width: 595, height: H }],
    ["no answer", null],
  ])("gives none for %s", async (_what, page) => {
    expect(await readFrontText(ref, backend(page))).toBeNull();
  });

  it("passes on the backend's error for a page it cannot read", async () => {
    const call = vi.fn<CallBackend>(async () => Promise.reject("페이지의 글자를 읽지 못했습니다: PDF를 열 수 없습니다"));
    await expect(readFrontText(ref, call)).rejects.toBe("페이지의 글자를 읽지 못했습니다: PDF를 열 수 없습니다");
  });
});
