// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from "vitest";

// The backend's page pictures are not needed for the lists.
vi.mock("../../src/pages/page_pictures", () => ({
  fetchPicture: () => Promise.reject(new Error("no host")),
  pictureAddress: () => "page-image",
  loadImage: () => Promise.reject(new Error("no host")),
}));

import type { PageRef } from "../../src/model/types";
import { initPagesArea, type PagesArea, type PagesServices } from "../../src/pages/pages_area";
import type { PagesState } from "../../src/pages/state";
import { fakeBackend, type FakeBackend } from "../support/fake_backend";
import { deferred, mountPageMarkup, pageRefs, settle as flush, toasts as shownToasts } from "../support/fixtures";

const pages = (path: string, n: number): PageRef[] => pageRefs(n, { filePath: path });
const toasts = () => shownToasts().map(([kind, text]) => `${kind}: ${text}`);
const cards = () => document.querySelectorAll("#pageList .page-card").length;

// The backend and the cover sets, scripted per test.
let backend: FakeBackend;
let services: PagesServices;
let area: PagesArea;
let pagesState: PagesState;

beforeEach(() => {
  // jsdom has no canvas drawing; thumbnails are not what these tests look at.
  HTMLCanvasElement.prototype.getContext = (() => null) as never;
  document.body.innerHTML = `<div id="toastStack"></div><div id="fileList"></div><div id="pageList"></div><button id="btnAddFile"></button>`;
  backend = fakeBackend();
  services = {
    call: backend.call,
    upload: vi.fn(async (f: File) => `/run/uploads/${f.name}`),
    clearFileFromSets: vi.fn(() => 0),
    drawSets: vi.fn(),
    placePage: vi.fn(),
  };
  area = initPagesArea(
    {
      fileList: document.getElementById("fileList")!,
      pageList: document.getElementById("pageList")!,
      btnAddFile: document.getElementById("btnAddFile") as HTMLButtonElement,
    },
    services,
  );
  pagesState = area.state;
});

describe("adding files", () => {
  it("counts every path handed in but lists a file once, and shows the first file's pages", async () => {
    backend.answers.SelectPdfFiles = () => ["/d/a.pdf", "/d/a.pdf"];
    backend.answers.GetPageInfo = (path) => pages(String(path), 3);
    await area.addFilesByDialog();
    await flush();
    expect(pagesState.files).toEqual([{ filePath: "/d/a.pdf", name: "a.pdf" }]);
    expect(pagesState.current).toBe(0);
    expect(cards()).toBe(3);
    expect(toasts()).toEqual(["success: 2개 파일 추가됨"]);
  });

  it("a cancelled or failing dialog adds nothing and says nothing", async () => {
    backend.answers.SelectPdfFiles = () => [];
    await area.addFilesByDialog();
    backend.answers.SelectPdfFiles = () => Promise.reject("dialog broke");
    await area.addFilesByDialog();
    expect(pagesState.files).toEqual([]);
    expect(toasts()).toEqual([]);
  });

  it("takes only dropped paths ending in .pdf in any case", async () => {
    backend.answers.GetPageInfo = () => pages("/d/B.PDF", 1);
    area.addDroppedPaths(["/d/notes.txt", "/d/B.PDF", "/d/pdf"]);
    expect(pagesState.files.map((f) => f.name)).toEqual(["B.PDF"]);
    area.addDroppedPaths(["/d/x.png"]);
    expect(pagesState.files.length).toBe(1);
  });

  it("uploads the PDFs dropped into a browser and adds their stored paths like chosen files", async () => {
    backend.answers.GetPageInfo = (path) => pages(String(path), 1);
    services.upload = vi.fn(async (f: File) => {
      if (f.name === "broken.pdf") throw "파일이 너무 큽니다 (2GB 초과)";
      return `/run/uploads/${f.name}`;
    });
    const file = (name: string) => new File(["%PDF-1.4"], name, { type: "application/pdf" });
    await area.addDroppedFiles([file("a.pdf"), file("notes.txt"), file("B.PDF"), file("broken.pdf")]);
    expect((services.upload as ReturnType<typeof vi.fn>).mock.calls.map(([f]) => (f as File).name)).toEqual([
      "a.pdf",
      "B.PDF",
      "broken.pdf",
    ]);
    expect(pagesState.files).toEqual([
      { filePath: "/run/uploads/a.pdf", name: "a.pdf" },
      { filePath: "/run/uploads/B.PDF", name: "B.PDF" },
    ]);
    await flush();
    expect(backend.calls("GetPageInfo")).toContainEqual(["/run/uploads/a.pdf"]);
    expect(toasts()).toEqual([
      "error: broken.pdf 파일을 올리지 못했습니다: 파일이 너무 큽니다 (2GB 초과)",
      "success: 2개 파일 추가됨",
    ]);
    await area.addDroppedFiles([file("x.png")]);
    expect(services.upload).toHaveBeenCalledTimes(3);
  });

  it("an unreadable PDF gives the error toast and leaves the lists unchanged", async () => {
    backend.answers.GetPageInfo = (path) => pages(String(path), 2);
    area.appendFiles(["/d/good.pdf"], false);
    await flush();
    backend.answers.GetPageInfo = () => Promise.reject("PDF 파일을 정상적으로 읽지 못했습니다.");
    area.appendFiles(["/d/bad.pdf"], false);
    area.chooseFile(1, false);
    await flush();
    expect(pagesState.pages.map((p) => p.filePath)).toEqual(["/d/good.pdf", "/d/good.pdf"]);
    expect(pagesState.files.length).toBe(2);
    expect(toasts()).toEqual(["error: 페이지 읽기 실패: PDF 파일을 정상적으로 읽지 못했습니다."]);
  });
});

describe("pages too long for a cover", () => {
  it("lists every page and says which cannot go on a cover and why", async () => {
    const reason = "5001.4 x 300 mm 쪽은 표지에 쓸 수 없습니다: 한 변이 5000 mm를 넘습니다";
    const cases: { name: string; problems: number[]; toast: string[] }[] = [
      { name: "none", problems: [], toast: [] },
      { name: "one", problems: [2], toast: [`error: long.pdf 2쪽: ${reason}`] },
      { name: "several", problems: [1, 3], toast: [`error: long.pdf 1쪽: ${reason} (외 1쪽)`] },
    ];
    for (const c of cases) {
      document.getElementById("toastStack")!.innerHTML = "";
      backend.answers.GetPageInfo = (path) =>
        pages(String(path), 3).map((p) => (c.problems.includes(p.pageNo) ? { ...p, problem: reason } : p));
      area.appendFiles([`/d/${c.name}/long.pdf`], false);
      area.chooseFile(pagesState.files.length - 1, false);
      await flush();
      expect(cards(), c.name).toBe(3);
      expect(toasts(), c.name).toEqual(c.toast);
    }
  });
});

describe("loading pages", () => {
  it("the later of two quick clicks wins even when the earlier answer arrives last", async () => {
    const a = deferred<PageRef[]>();
    const b = deferred<PageRef[]>();
    pagesState.files = [
      { filePath: "/a.pdf", name: "a.pdf" },
      { filePath: "/b.pdf", name: "b.pdf" },
    ];
    backend.answers.GetPageInfo = (path) => (path === "/a.pdf" ? a.promise : b.promise);
    area.chooseFile(0, false);
    area.chooseFile(1, false);
    b.resolve(pages("/b.pdf", 2));
    await flush();
    a.resolve(pages("/a.pdf", 5));
    await flush();
    expect(pagesState.pages.map((p) => p.filePath)).toEqual(["/b.pdf", "/b.pdf"]);
  });

  it("Shift appends only new pages, telling files apart by their exact path", async () => {
    pagesState.files = [
      { filePath: "/w/a.pdf", name: "a.pdf" },
      { filePath: "/w/A.PDF", name: "A.PDF" },
      { filePath: "/b.pdf", name: "b.pdf" },
    ];
    backend.answers.GetPageInfo = (path) => pages(String(path), path === "/b.pdf" ? 2 : 3);
    area.chooseFile(0, false);
    await flush();
    area.chooseFile(0, true);
    await flush();
    expect(pagesState.pages.length).toBe(3);
    area.chooseFile(1, true);
    await flush();
    expect(pagesState.pages.length).toBe(6);
    area.chooseFile(2, true);
    await flush();
    expect(pagesState.pages.length).toBe(8);
    expect(toasts()).toEqual([
      "info: a.pdf 페이지는 이미 목록에 있습니다.",
      "success: A.PDF 3페이지를 목록에 추가했습니다.",
      "success: b.pdf 2페이지를 목록에 추가했습니다.",
    ]);
    // Several files in the list: every card names its file.
    expect(document.querySelectorAll("#pageList .page-file").length).toBe(8);
  });

  it("a file saved again under its path drops its kept pictures, takes the new version and redraws the sets", async () => {
    const { renderCache } = await import("../../src/pages/render_cache");
    const { fileVersion } = await import("../../src/pages/file_versions");
    pagesState.files = [{ filePath: "/w/merged.pdf", name: "merged.pdf" }];
    let version = "1:2:100:5";
    backend.answers.GetPageInfo = (path) => pages(String(path), 2).map((p) => ({ ...p, fileVersion: version }));
    const kept = { kind: "served" as const, url: "old", bytes: 0, width: 1, height: 1 };
    for (const [again, changed] of [
      [false, false],
      [true, false],
      [true, true],
    ] as const) {
      if (changed) version = "1:2:180:9";
      renderCache.set("/w/merged.pdf#1#w120", kept);
      vi.mocked(services.drawSets).mockClear();
      await area.loadPages(0, again);
      expect(fileVersion("/w/merged.pdf")).toBe(version);
      expect(renderCache.get("/w/merged.pdf#1#w120") === undefined).toBe(changed);
      expect(vi.mocked(services.drawSets).mock.calls.length).toBe(changed ? 1 : 0);
    }
  });

  it("a page without a path gets the path of the file it was read from", async () => {
    pagesState.files = [{ filePath: "/x.pdf", name: "x.pdf" }];
    backend.answers.GetPageInfo = () => [{ pageNo: 1, filePath: "", widthMM: 210, heightMM: 297, rotate: 0, label: "1" }];
    await area.loadPages(0, false);
    expect(pagesState.pages[0].filePath).toBe("/x.pdf");
  });
});

describe("removing", () => {
  it("removing book.pdf keeps the pages of BOOK.pdf beside it", () => {
    pagesState.files = [
      { filePath: "/w/book.pdf", name: "book.pdf" },
      { filePath: "/w/BOOK.pdf", name: "BOOK.pdf" },
    ];
    pagesState.current = 0;
    pagesState.pages = [...pages("/w/book.pdf", 2), ...pages("/w/BOOK.pdf", 3)];
    area.removeFile(0);
    expect(pagesState.files.map((f) => f.filePath)).toEqual(["/w/BOOK.pdf"]);
    expect(pagesState.pages.map((p) => p.filePath)).toEqual(["/w/BOOK.pdf", "/w/BOOK.pdf", "/w/BOOK.pdf"]);
  });

  it("removing the current file keeps other files' pages and reports emptied slots", async () => {
    const cleared: string[] = [];
    services.clearFileFromSets = (p) => (cleared.push(p), 2);
    pagesState.files = [
      { filePath: "/a.pdf", name: "a.pdf" },
      { filePath: "/b.pdf", name: "b.pdf" },
    ];
    pagesState.current = 0;
    pagesState.pages = [...pages("/a.pdf", 2), ...pages("/b.pdf", 1)];
    area.removeFile(0);
    expect(cleared).toEqual(["/a.pdf"]);
    expect(pagesState.files.map((f) => f.name)).toEqual(["b.pdf"]);
    expect(pagesState.current).toBe(0);
    expect(pagesState.pages.map((p) => p.filePath)).toEqual(["/b.pdf"]);
    expect(backend.names()).toEqual([]);
    expect(toasts()).toEqual(["success: a.pdf 파일을 목록에서 제거했습니다 · 표지 미리보기 2개 슬롯 정리"]);

    area.removeFile(0);
    expect(pagesState.current).toBe(-1);
    expect(pagesState.pages).toEqual([]);
    expect(document.querySelector("#fileList .list-hint")?.textContent).toContain("여기로 PDF 파일을 드롭하세요");
  });

  it("Delete removes the selected pages only", () => {
    pagesState.pages = pages("/a.pdf", 4);
    pagesState.selection = [3, 1];
    area.removeSelectedPages();
    expect(pagesState.pages.map((p) => p.pageNo)).toEqual([1, 3]);
    expect(pagesState.selection).toEqual([]);
    area.removeSelectedPages();
    expect(pagesState.pages.length).toBe(2);
  });
});

describe("markup", () => {
  it("the file list carries the tooltip of its card's title", () => {
    mountPageMarkup();
    const title = document.querySelector("#cardFiles .card-title")!.getAttribute("title");
    expect(title).toBe("클릭: 해당 파일만 표시 · Shift+클릭: 기존 페이지 목록에 추가");
    expect(document.getElementById("fileList")!.getAttribute("title")).toBe(title);
  });
});
