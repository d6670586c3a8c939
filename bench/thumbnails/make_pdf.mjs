// Writes test PDFs: numbered pages with a big page number, and optionally a
// JPEG picture on every page (its own image object per page, as scanned or
// exported artwork has), to make files of realistic size.
//
//   node make_pdf.mjs OUT.pdf PAGES [JPEG]

import { readFileSync, writeFileSync } from "node:fs";

/**
 * @param {object} opt
 * @param {number} opt.pages
 * @param {number} [opt.width] points (A4 595.276)
 * @param {number} [opt.height] points (A4 841.89)
 * @param {(i: number) => number} [opt.rotate] /Rotate of page i (0-based)
 * @param {Buffer} [opt.jpeg] picture drawn over the whole page
 * @param {{width: number, height: number}} [opt.jpegSize]
 * @returns {Buffer}
 */
export function makePdf(opt) {
  const W = opt.width ?? 595.276;
  const H = opt.height ?? 841.89;
  const chunks = [];
  const offsets = [];
  let size = 0;
  const push = (b) => {
    const buf = typeof b === "string" ? Buffer.from(b, "latin1") : b;
    chunks.push(buf);
    size += buf.length;
  };
  const obj = (n, body, stream) => {
    offsets[n] = size;
    push(`${n} 0 obj\n${body}\n`);
    if (stream) {
      push("stream\n");
      push(stream);
      push("\nendstream\n");
    }
    push("endobj\n");
  };
  push("%PDF-1.5\n%\xe2\xe3\xcf\xd3\n");
  const n = opt.pages;
  // 1 catalog, 2 pages, 3 font, then all page objects, then per page its
  // content and picture (the order qpdf and most producers write).
  const per = opt.jpeg ? 2 : 1;
  const pageObj = (i) => 4 + i;
  const contentObj = (i) => 4 + n + i * per;
  const imageObj = (i) => contentObj(i) + 1;
  const kids = [];
  for (let i = 0; i < n; i++) kids.push(`${pageObj(i)} 0 R`);
  obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
  obj(2, `<< /Type /Pages /Count ${n} /Kids [${kids.join(" ")}] >>`);
  obj(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold >>");
  for (let i = 0; i < n; i++) {
    const rot = opt.rotate ? opt.rotate(i) : 0;
    const img = opt.jpeg ? `/XObject << /Im0 ${imageObj(i)} 0 R >>` : "";
    obj(
      pageObj(i),
      `<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ${W} ${H}] /Rotate ${rot} /Resources << /Font << /F1 3 0 R >> ${img} >> /Contents ${contentObj(i)} 0 R >>`,
    );
  }
  for (let i = 0; i < n; i++) {
    const [r, g, b] = hsl((i * 47) % 360);
    let content = "";
    if (opt.jpeg) content += `q ${W} 0 0 ${H} 0 0 cm /Im0 Do Q\n`;
    // A coloured band at the top, a dark bar on the left edge and the page number.
    content += `${r} ${g} ${b} rg 0 ${H - 120} ${W} 120 re f\n`;
    content += `0.15 0.2 0.3 rg 0 0 24 ${H} re f\n`;
    content += `BT /F1 160 Tf 0.1 0.1 0.1 rg ${W / 2 - 140} ${H / 2 - 60} Td (${i + 1}) Tj ET\n`;
    const c = Buffer.from(content, "latin1");
    obj(contentObj(i), `<< /Length ${c.length} >>`, c);
    if (opt.jpeg) {
      const { width, height } = opt.jpegSize;
      obj(
        imageObj(i),
        `<< /Type /XObject /Subtype /Image /Width ${width} /Height ${height} /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode /Length ${opt.jpeg.length} >>`,
        opt.jpeg,
      );
    }
  }
  const count = 4 + n + n * per;
  const xref = size;
  let x = `xref\n0 ${count}\n0000000000 65535 f \n`;
  for (let k = 1; k < count; k++) x += `${String(offsets[k]).padStart(10, "0")} 00000 n \n`;
  push(x);
  push(`trailer\n<< /Size ${count} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`);
  return Buffer.concat(chunks);
}

function hsl(h) {
  const f = (k) => {
    const a = 0.55 * Math.min(0.6, 1 - 0.6);
    const kk = (k + h / 30) % 12;
    return (0.6 - a * Math.max(-1, Math.min(kk - 3, 9 - kk, 1))).toFixed(3);
  };
  return [f(0), f(8), f(4)];
}

/** Width and height of a baseline JPEG from its SOF marker. */
export function jpegSize(buf) {
  for (let i = 2; i < buf.length; ) {
    if (buf[i] !== 0xff) break;
    const marker = buf[i + 1];
    const len = buf.readUInt16BE(i + 2);
    if (marker >= 0xc0 && marker <= 0xc3) return { height: buf.readUInt16BE(i + 5), width: buf.readUInt16BE(i + 7) };
    i += 2 + len;
  }
  throw new Error("no JPEG frame header");
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const [out, pagesText, jpegPath] = process.argv.slice(2);
  const jpeg = jpegPath ? readFileSync(jpegPath) : undefined;
  writeFileSync(out, makePdf({ pages: Number(pagesText), jpeg, jpegSize: jpeg ? jpegSize(jpeg) : undefined }));
}
