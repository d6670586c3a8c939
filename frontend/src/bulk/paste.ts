// Pasting a list of page counts, thicknesses or codes (ISBNs, add-ons) into
// consecutive rows. Lists
// come typed with commas or copied from a spreadsheet: cells of a row are
// separated by tabs and rows by line breaks, and a cell may show a number
// with thousands separators ("1,024").

import type { CodeField } from "../model/barcode_fields";

type PasteField = "pageCount" | "thickness";
/** Every field a list can be pasted into. */
export type ListField = PasteField | CodeField;

type PasteParse =
  /** Not a list: the paste goes on as a normal paste. */
  | { kind: "plain" }
  | { kind: "invalid"; message: string }
  | { kind: "values"; values: number[] };

/** The largest page count a book can have here. */
const MAX_PAGE_COUNT = 99_999;

const SEPARATORS = /[,，、;\t\r\n]+/;
const SHEET_SEPARATORS = /[\t\r\n]+/;
const WHOLE = /^\d+$/;
const DECIMAL = /^(?:\d+(?:\.\d*)?|\.\d+)$/;
/** A number written with thousands separators: 1,024 or 12,345.5. */
const GROUPED = /^\d{1,3}(?:,\d{3})+(?:\.\d*)?$/;

const PASTE_ERRORS: Record<PasteField, string> = {
  pageCount: "페이지 수는 0 이상의 정수로 콤마 구분하여 입력해 주세요.",
  thickness: "책두께는 0 이상의 숫자로 콤마 구분하여 입력해 주세요.",
};

/** Each field's name with its object particle. */
const FIELD_OBJECTS: Record<ListField | "paper", string> = {
  paper: "용지를",
  pageCount: "페이지 수를",
  thickness: "책두께를",
  isbn: "ISBN을",
  addon: "부가기호를",
};

function tooManyPagesMessage(value: number): string {
  return `페이지 수 ${value}은(는) 너무 큽니다. ${MAX_PAGE_COUNT.toLocaleString("en-US")} 이하로 입력해 주세요.`;
}

const compact = (piece: string): string => piece.replace(/\s+/g, "");

/**
 * The pieces of a pasted text, and whether a number written with thousands
 * separators was read as one. Text with tabs or line breaks is a block of
 * spreadsheet cells: a cell that is one grouped number stays whole, other
 * cells are split at the list separators. Other text is a typed list, except
 * a page count written with thousands separators that is one number within
 * the limit ("1,024") or has a group that no count begins with ("100,000");
 * "430,377,331" stays a list of three.
 */
function piecesOf(trimmed: string, field: PasteField): { pieces: string[]; grouped: boolean } {
  const split = (s: string) => s.split(SEPARATORS).map(compact).filter((p) => p !== "");
  let grouped = false;
  const ungroup = (c: string) => {
    grouped = true;
    return c.replace(/,/g, "");
  };
  if (SHEET_SEPARATORS.test(trimmed)) {
    const pieces = trimmed.split(SHEET_SEPARATORS).flatMap((cell) => {
      const c = compact(cell);
      return GROUPED.test(c) ? [ungroup(c)] : split(c);
    });
    return { pieces, grouped };
  }
  const whole = compact(trimmed);
  if (field === "pageCount" && GROUPED.test(whole)) {
    const asOne = Number(whole.replace(/,/g, ""));
    if (asOne <= MAX_PAGE_COUNT || /,0/.test(whole)) return { pieces: [ungroup(whole)], grouped };
  }
  return { pieces: split(trimmed), grouped };
}

/**
 * Reads pasted text as a list of values for the field. One value written
 * plainly is left to the normal paste, unless it is a page count over the
 * limit; one written with thousands separators is pasted as its number.
 */
export function parsePastedList(text: string, field: PasteField): PasteParse {
  const { pieces, grouped } = piecesOf(text.trim(), field);
  const pattern = field === "pageCount" ? WHOLE : DECIMAL;
  const tooMany = pieces.find((p) => field === "pageCount" && WHOLE.test(p) && Number(p) > MAX_PAGE_COUNT);
  if (tooMany !== undefined) return { kind: "invalid", message: tooManyPagesMessage(Number(tooMany)) };
  if (pieces.length < 2 && !(grouped && pieces.length === 1)) return { kind: "plain" };
  const values: number[] = [];
  for (const piece of pieces) {
    if (!pattern.test(piece)) return { kind: "invalid", message: PASTE_ERRORS[field] };
    values.push(Number(piece));
  }
  return { kind: "values", values };
}

/** The notice after a list was pasted: its text and kind. */
export function pasteNotice(field: ListField | "paper", filled: number, leftOver: number): { text: string; kind: "info" | "success" } {
  let text = `${filled}개 세트의 ${FIELD_OBJECTS[field]} 순서대로 입력했습니다.`;
  if (leftOver > 0) text += ` (세트 부족으로 ${leftOver}개 제외)`;
  return { text, kind: leftOver > 0 ? "info" : "success" };
}

/**
 * Reads pasted text as a list of codes, one a row: cells of a spreadsheet
 * column, or codes typed with commas or semicolons. One code is left to the
 * normal paste. The codes are checked when the cover is made.
 */
export function parsePastedCodes(text: string): { kind: "plain" } | { kind: "values"; values: string[] } {
  const pieces = text
    .split(/[\t\r\n,，;]+/)
    .map((p) => p.trim())
    .filter((p) => p !== "");
  return pieces.length < 2 ? { kind: "plain" } : { kind: "values", values: pieces };
}

/**
 * Reads pasted text as a list of papers, one a row, each named as the paper
 * lists show it (or by its key). A name the library lacks refuses the whole
 * paste, naming it. One paper is left to the select itself.
 */
export function parsePastedPapers(
  text: string,
  library: readonly { key: string; label: string }[],
): { kind: "plain" } | { kind: "invalid"; message: string } | { kind: "values"; values: string[] } {
  const pieces = text
    .split(/[\t\r\n,，;]+/)
    .map((p) => p.trim())
    .filter((p) => p !== "");
  if (pieces.length < 2) return { kind: "plain" };
  const keys: string[] = [];
  for (const piece of pieces) {
    const paper = library.find((p) => p.label.trim() === piece || p.key === piece);
    if (!paper) return { kind: "invalid", message: `용지 "${piece}"은(는) 용지 목록에 없습니다. 용지 목록에 먼저 추가해 주세요.` };
    keys.push(paper.key);
  }
  return { kind: "values", values: keys };
}
