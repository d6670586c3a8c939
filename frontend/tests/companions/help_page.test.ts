// @vitest-environment jsdom
// The help page: its title, heading, the fourteen sections in order, and a
// table of contents whose every link reaches a section.
import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { describe, expect, it } from "vitest";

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
  "다운로드",
  "단축키·문제 해결",
];

describe("help page", () => {
  it("has its title, heading and the fourteen sections in order", () => {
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
