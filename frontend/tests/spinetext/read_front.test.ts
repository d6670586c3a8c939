// Reads front text from a real PDF through PDF.js (the PDF is written here).
import { describe, expect, it } from "vitest";
import { readFrontText, type WithPage } from "../../src/spinetext/read_front";
import type { PageRef } from "../../src/model/types";

/** A one-page A4 PDF with Helvetica texts at (x, y) and size; rotate is the page's /Rotate. */
function makePdf(texts: { s: string; x: number; y: number; size: number }[], rotate = 0): Uint8Array {
  const content = texts.map((t) => `BT /F1 ${t.size} Tf ${t.x} ${t.y} Td (${t.s}) Tj ET`).join("\n");
  const objects = [
    "<< /Type /Catalog /Pages 2 0 R >>",
    "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
    `<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Rotate ${rotate} /Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >>`,
    "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    `<< /Length ${content.length} >>\nstream\n${content}\nendstream`,
  ];
  let out = "%PDF-1.4\n";
  const offsets: number[] = [];
  objects.forEach((o, i) => {
    offsets.push(out.length);
    out += `${i + 1} 0 obj\n${o}\nendobj\n`;
  });
  const xref = out.length;
  out += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`;
  for (const off of offsets) out += `${String(off).padStart(10, "0")} 00000 n \n`;
  out += `trailer\n<< /Size ${objects.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  return new TextEncoder().encode(out);
}

/** A withPage on PDF.js that opens the bytes afresh and records each close. */
async function opener(bytes: Uint8Array, closed: string[]): Promise<WithPage> {
  const pdfjs = await import("pdfjs-dist/legacy/build/pdf.mjs");
  return async (path, pageNo, fn) => {
    const doc = await pdfjs.getDocument({ data: bytes.slice(), verbosity: 0 }).promise;
    try {
      return await fn(await doc.getPage(pageNo));
    } finally {
      closed.push(path);
      await doc.destroy();
    }
  };
}

const ref = (over: Partial<PageRef> = {}): PageRef => ({
  pageNo: 1,
  filePath: "/books/front.pdf",
  widthMM: 210,
  heightMM: 297,
  rotate: 0,
  label: "00001",
  ...over,
});

// These open real documents with PDF.js, which takes seconds on a busy machine;
// the bound only keeps a hung read from stalling the run.
describe("reading the front text of a PDF page", { timeout: 30_000 }, () => {
  const cover = [
    { s: "QUARVEL BOOK", x: 100, y: 700, size: 28 },
    { s: "Second Line", x: 100, y: 650, size: 28 },
    { s: "- sub title -", x: 100, y: 560, size: 14 },
    { s: "2024. 3.", x: 100, y: 300, size: 14 },
    { s: "Middle band text", x: 100, y: 330, size: 14 },
    { s: "ACME Press", x: 100, y: 90, size: 16 },
  ];

  it("classifies the lines of the page and closes the document", async () => {
    const closed: string[] = [];
    const t = await readFrontText(ref(), await opener(makePdf(cover), closed));
    expect(t).toEqual({ title: "QUARVEL BOOK\nSecond Line", subtitle: "-subtitle-", date: "2024. 3.", organization: "ACME Press" });
    expect(closed).toEqual(["/books/front.pdf"]);
  });

  it("measures the bands on the page as turned by its own rotation", async () => {
    // Turned a quarter, the page is 595 high: the line at y 300 lies at 0.50 from the top, the one at 90 at 0.85.
    const t = await readFrontText(ref(), await opener(makePdf([{ s: "UPPER", x: 10, y: 300, size: 12 }, { s: "LOWER", x: 10, y: 90, size: 12 }], 90), []));
    expect(t).toEqual({ title: "UPPER", subtitle: "", date: "", organization: "LOWER" });
  });

  it("gives none for a missing page, a None path, a page number out of range, and a broken file", async () => {
    const closed: string[] = [];
    const open = await opener(makePdf(cover), closed);
    expect(await readFrontText(null, open)).toBeNull();
    expect(await readFrontText(ref({ filePath: "None" }), open)).toBeNull();
    const warn = console.warn;
    console.warn = () => {};
    try {
      expect(await readFrontText(ref({ pageNo: 4 }), open)).toBeNull();
      expect(closed).toHaveLength(1); // opened and closed again
      expect(await readFrontText(ref(), async () => Promise.reject(new Error("no file")))).toBeNull();
    } finally {
      console.warn = warn;
    }
  });
});
