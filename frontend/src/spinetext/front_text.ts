// Reads the spine texts (title, subtitle, date, organization) off the text
// runs of a front cover page. Pure: the backend reads the runs (read_front.ts).

import type { FrontText } from "../model/types";

export type { FrontText };

/**
 * A run of text as the backend reads it (ReadPageText): a stretch of one
 * line in one font size. Points, on the page as shown (its own rotation
 * applied), from the page's bottom-left corner; (x, y) is the box's
 * bottom-left corner.
 */
export interface TextRun {
  text: string;
  fontSize: number;
  x: number;
  y: number;
  w: number;
  h: number;
}

/** Body lines above this share of the page height (from the top) are the title. */
const TITLE_BAND_END = 0.55;
/** Body lines from this share of the page height down are the organization. */
const ORGANIZATION_BAND_START = 0.7;

interface Placed {
  text: string;
  x: number;
  y: number;
  h: number;
}

interface Line {
  items: Placed[];
  y: number;
  height: number;
}

interface ClassifiedLine {
  text: string;
  yRatio: number;
  kind: "date" | "subtitle" | "body";
}

const DASH = "[-–—−]";
const DATE_LINE = /^(19|20)\d{2}\s*[.·ㆍ]\s*\d{1,2}\s*[.·ㆍ]?$/;
const SUBTITLE_LINE = new RegExp(`^${DASH}.*${DASH}$`, "s");
const USABLE = /[\uAC00-\uD7A3A-Za-z0-9]/;
const CONTROL = /[\u0000-\u001f\u007f]/g;

/** Keeps the first run of each (text, y ÷ 2, x ÷ 3) cell: PDFs often draw text twice for a bold look. */
function dedupe(runs: readonly TextRun[]): Placed[] {
  const seen = new Set<string>();
  const out: Placed[] = [];
  for (const run of runs) {
    // Fonts without a Unicode map for their space glyph give control characters.
    const text = String(run.text ?? "").replace(CONTROL, " ").trim();
    if (!text) continue;
    const x = Number(run.x) || 0;
    const y = Number(run.y) || 0;
    const h = Math.abs(Number(run.fontSize) || 0) || Math.abs(Number(run.h) || 0);
    const key = `${text}\u0000${Math.round(y / 2)}\u0000${Math.round(x / 3)}`;
    if (seen.has(key)) continue;
    seen.add(key);
    out.push({ text, x, y, h });
  }
  return out;
}

/** Groups items into lines, top first. */
function groupLines(items: Placed[]): Line[] {
  const sorted = [...items].sort((a, b) => b.y - a.y || a.x - b.x);
  const lines: Line[] = [];
  for (const item of sorted) {
    const last = lines[lines.length - 1];
    if (last) {
      const tolerance = Math.max(3, 0.4 * (last.height || item.h));
      if (Math.abs(item.y - last.y) <= tolerance) {
        last.items.push(item);
        last.y = last.items.reduce((s, i) => s + i.y, 0) / last.items.length;
        last.height = Math.max(last.height, item.h);
        continue;
      }
    }
    lines.push({ items: [item], y: item.y, height: item.h });
  }
  return lines;
}

/** Joins a line's items left to right into one clean text. */
function lineText(items: readonly { text: string; x: number }[]): string {
  const parts: string[] = [];
  let previous: string | undefined;
  for (const item of [...items].sort((a, b) => a.x - b.x)) {
    if (item.text === previous) continue;
    parts.push(item.text);
    previous = item.text;
  }
  return parts
    .join(" ")
    .replace(/\s+/g, " ")
    .replace(/(\d) (년|권)/g, "$1$2")
    .trim();
}

export function isDateLine(text: string): boolean {
  return DATE_LINE.test(text);
}

export function isSubtitleLine(text: string): boolean {
  return SUBTITLE_LINE.test(text);
}

/** "- 부제목 -" → "-부제목-": white space gone, each end's run of dashes one "-". */
export function normaliseSubtitle(text: string): string {
  return text
    .replace(/\s+/g, "")
    .replace(new RegExp(`^${DASH}+`), "-")
    .replace(new RegExp(`${DASH}+$`), "-");
}

/** The usable lines of a page, top to bottom, with their place and class. */
export function classifyLines(runs: readonly TextRun[], pageHeight: number): ClassifiedLine[] {
  const out: ClassifiedLine[] = [];
  for (const line of groupLines(dedupe(runs))) {
    const text = lineText(line.items);
    if (!USABLE.test(text)) continue;
    const yRatio = pageHeight > 0 ? 1 - line.y / pageHeight : 0;
    const kind = isDateLine(text) ? "date" : isSubtitleLine(text) ? "subtitle" : "body";
    out.push({ text, yRatio, kind });
  }
  return out;
}

/**
 * The front text of a page with the given text runs and height (points,
 * the page's own rotation applied); null when the page holds none of the four texts.
 */
export function frontTextFromRuns(runs: readonly TextRun[], pageHeight: number): FrontText | null {
  const lines = classifyLines(runs, pageHeight);
  const body = lines.filter((l) => l.kind === "body");
  const subtitle = lines.find((l) => l.kind === "subtitle");
  const date = lines.find((l) => l.kind === "date");
  const text: FrontText = {
    title: body.filter((l) => l.yRatio < TITLE_BAND_END).map((l) => l.text).join("\n"),
    subtitle: subtitle ? normaliseSubtitle(subtitle.text) : "",
    date: date ? date.text : "",
    organization: body.filter((l) => l.yRatio >= ORGANIZATION_BAND_START).map((l) => l.text).join("\n"),
  };
  return hasFrontText(text) ? text : null;
}

/** True when any of the four texts holds something. */
export function hasFrontText(t: FrontText | null | undefined): t is FrontText {
  return !!t && [t.title, t.subtitle, t.date, t.organization].some((s) => (s ?? "").trim() !== "");
}
