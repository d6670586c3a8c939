// @vitest-environment jsdom
// The help page: its title, heading, the sections in order, a table of
// contents whose every link reaches a section, and the words the program
// itself shows (upload mode's controls, the preflight's levels).
import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { describe, expect, it } from "vitest";
import { summary } from "../../src/preflight/preflight_dialog";

const html = readFileSync(resolve(__dirname, "../../help.html"), "utf8");
const doc = new DOMParser().parseFromString(html, "text/html");

const SECTIONS = [
  "빠른 시작",
  "2p·3p 표지 방식",
  "따라하기(Ostrel PDF 연동)",
  "화면 구성",
  "페이지 배치",
  "Ostrel PDF 연동",
  "세트 관리",
  "세트 일괄 설정",
  "책두께 계산",
  "표지 PDF 생성",
  "책등 자르기(Crop)",
  "빈 표지 생성",
  "업로드용",
  "인쇄 전 점검",
  "표지 형태: 날개·양장·자켓·펼침면",
  "인쇄용 PDF(PDF/X-4)와 인쇄",
  "작업 보관과 감시 폴더",
  "다운로드",
  "단축키·문제 해결",
];

describe("help page", () => {
  it("has its title, heading and the sections in order", () => {
    expect(doc.title).toBe("Ostrel Quarvel 사용 도움말");
    expect(doc.querySelector("h1")?.textContent).toBe("Ostrel Quarvel 사용 방법");
    const headings = [...doc.querySelectorAll("main section > h2")].map((h) => h.textContent!.replace(/^\d+\.\s*/, ""));
    expect(headings).toEqual(SECTIONS);
    expect(doc.querySelector("main footer")).not.toBeNull();
  });

  it("links every section from the navigation column", () => {
    const links = [...doc.querySelectorAll<HTMLAnchorElement>("#helpNav a")];
    expect(links.map((a) => a.textContent)).toEqual(SECTIONS);
    for (const a of links) {
      const id = a.getAttribute("href")!.slice(1);
      expect(doc.getElementById(id)?.tagName, id).toBe("SECTION");
    }
  });

  it("names the forms, their fields and the print controls as the page shows them", () => {
    const section = (id: string) => doc.getElementById(id)!.textContent!.replace(/\s+/g, " ");
    const page = new DOMParser().parseFromString(readFileSync(resolve(__dirname, "../../index.html"), "utf8"), "text/html");
    for (const o of page.querySelectorAll("#selCoverForm option")) expect(section("forms")).toContain(o.textContent!);
    for (const field of page.querySelectorAll(".case-field")) {
      expect(section("forms")).toContain(field.textContent!.split(":")[0].trim());
    }
    const label = (id: string) => page.getElementById(id)!.closest("label")!.textContent!.trim();
    expect(section("press")).toContain(label("chkPdfx"));
    expect(section("press")).toContain(page.querySelector('label[for="numPrintCopies"]')!.textContent!);
  });

  it("names the upload controls and the preflight levels as the page shows them", () => {
    const section = (id: string) => doc.getElementById(id)!.textContent!.replace(/\s+/g, " ");
    const page = new DOMParser().parseFromString(readFileSync(resolve(__dirname, "../../index.html"), "utf8"), "text/html");
    const label = (id: string) => page.getElementById(id)!.closest("label")!.textContent!.trim();
    for (const id of ["chkUpload", "chkCropMark"]) expect(section("upload")).toContain(label(id));
    for (const o of page.querySelectorAll("#selUploadFiles option")) expect(section("upload")).toContain(o.textContent!);
    for (const severity of ["error", "warning", "notice"]) {
      const badge = /\(([^ ]+) 1건\)/.exec(summary([{ set: 1, slot: "spine", kind: "spineWidth", severity, message: "" }]))![1];
      expect(section("preflight")).toContain(`${badge}:`);
    }
    // A spine page wider than the spine is cut: a notice, not a warning.
    expect(section("preflight")).toMatch(/넓으면 참고입니다\. 프로그램이 가운데를 기준으로 책등 폭만큼 잘라/);
  });

  it("states the facts the program computes", () => {
    const text = doc.body.textContent!.replace(/\s+/g, " ");
    expect(text).toContain("9.4 mm"); // 미색모조 80g, double-sided, 200 pages
    expect(text).toContain("210 + 10 + 210 = 430 mm");
    expect(text).toContain("3p 적용으로 세트 10개, 2p 적용으로 세트 15개");
    for (const [paper, um] of [
      ["미색모조 80g", 94],
      ["중질지 70g", 103],
      ["백상지 100g", 110],
    ] as const) {
      const row = [...doc.querySelectorAll("#thickness tr")].find((r) => r.textContent!.includes(paper));
      expect(row?.textContent).toContain(String(um));
    }
  });
});
