// Where each character of the spine text preview goes: a quick drawing of
// the vertical spine text shown in an empty spine slot until a typeset
// spine page exists. Pure geometry; spine_preview.ts paints it.

import type { FrontText } from "../model/types";

export interface Glyph {
  ch: string;
  x: number;
  y: number;
  size: number;
  /** Drawn turned 90° counter-clockwise about its centre. */
  turned: boolean;
}

export interface PreviewInput {
  /** Canvas size in pixels. */
  width: number;
  height: number;
  text: FrontText;
  /** Height of the front page in mm; 297 when missing. */
  frontHeightMM?: number;
  bleedMM: number;
}

const MARGIN_MM = 20;
const DASHES = /[-–—−]/;
const TURNED = /[A-Za-z\-–—−()[\]{}/\\:;~+=<>'"`*&#@]/;

type BlockKind = "title" | "subtitle" | "date";
interface Block {
  kind: BlockKind;
  chars: string[];
}

const graphemes = typeof Intl.Segmenter === "function" ? new Intl.Segmenter(undefined, { granularity: "grapheme" }) : null;

/** One character per grapheme cluster in NFC, as the backend sets the spine: decomposed Hangul stays one syllable. */
const chars = (s: string): string[] => {
  const t = s.replace(/\s+/g, "").normalize("NFC");
  return graphemes ? Array.from(graphemes.segment(t), (g) => g.segment) : Array.from(t);
};

/** "2024. 3." → "2024ㆍ3"; otherwise separators become "ㆍ" and white space goes. */
export function normalisePreviewDate(date: string): string {
  const m = /(19\d{2}|20\d{2})\D+(\d{1,2})(?!\d)/.exec(date);
  if (m) return `${m[1]}ㆍ${m[2]}`;
  return date.replace(/[.·。]/g, "ㆍ").replace(/\s+/g, "");
}

function topBlocks(t: FrontText): Block[] {
  const blocks: Block[] = [];
  for (const line of (t.title ?? "").split("\n")) {
    const c = chars(line);
    if (c.length) blocks.push({ kind: "title", chars: c });
  }
  const sub = chars(t.subtitle ?? "");
  if (sub.length) blocks.push({ kind: "subtitle", chars: sub });
  const date = chars(normalisePreviewDate(t.date ?? ""));
  if (date.length) blocks.push({ kind: "date", chars: date });
  return blocks;
}

function bottomColumns(t: FrontText): string[][] {
  return (t.organization ?? "")
    .split("\n")
    .map(chars)
    .filter((c) => c.length > 0)
    .slice(0, 2);
}

const GAP_AFTER: Record<BlockKind, number> = { title: 0.42, subtitle: 1.35, date: 0.85 };

function glyph(ch: string, x: number, y: number, size: number): Glyph {
  const shown = DASHES.test(ch) ? "—" : ch;
  return { ch: shown, x, y, size, turned: TURNED.test(ch) };
}

/** The characters to draw, or an empty list when there is nothing to write. */
export function layoutSpinePreview(input: PreviewInput): Glyph[] {
  const W = input.width;
  const H = input.height;
  const top = topBlocks(input.text);
  const bottom = bottomColumns(input.text);
  if (top.length === 0 && bottom.length === 0) return [];

  const c = input.frontHeightMM && input.frontHeightMM > 0 ? input.frontHeightMM : 297;
  const u = Math.max(0, Number.isFinite(input.bleedMM) ? input.bleedMM : 0);
  const d = (H * (MARGIN_MM + u)) / c;
  const f = Math.max(1, 0.11 * W);
  const twoColumns = bottom.length === 2;
  const gutter = Math.max(1, 0.1 * W);

  let p = Math.max(2, W - 2 * f);
  let b = twoColumns ? ((W - gutter) / 2) * 0.84 : 0.82 * p;

  const topChars = top.reduce((n, blk) => n + blk.chars.length, 0);
  const bottomChars = bottom.reduce((n, col) => Math.max(n, col.length), 0);
  const need = (pp: number, bb: number) => {
    let h = topChars * 1.2 * pp;
    top.slice(0, -1).forEach((blk) => (h += GAP_AFTER[blk.kind] * pp));
    h += bottomChars * 1.16 * bb;
    if (top.length && bottom.length) h += 1.8 * pp;
    return h;
  };
  const available = Math.max(8, H - 2 * d);
  const needed = need(p, b);
  if (needed > available) {
    p *= available / needed;
    b *= available / needed;
  }
  const g = 1.2 * p;
  const E = 1.16 * b;

  const out: Glyph[] = [];
  let y = d + g / 2;
  top.forEach((blk, i) => {
    for (const ch of blk.chars) {
      out.push(glyph(ch, W / 2, y, p));
      y += g;
    }
    if (i < top.length - 1) y += GAP_AFTER[blk.kind] * p;
  });

  const lastY = H - d - E / 2;
  const M = 0.04 * W;
  const D = (W - gutter - 2 * M) / 2;
  const columnX = twoColumns ? [W - M - D / 2, M + D / 2] : [W / 2];
  bottom.forEach((col, ci) => {
    const firstY = lastY - (col.length - 1) * E;
    col.forEach((ch, k) => out.push(glyph(ch, columnX[ci], firstY + k * E, b)));
  });
  return out;
}
