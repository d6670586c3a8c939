// Pasting a list of page counts or thicknesses into consecutive rows.

export type PasteField = "pageCount" | "thickness";

export type PasteParse =
  /** Not a list: the paste goes on as a normal paste. */
  | { kind: "plain" }
  | { kind: "invalid"; message: string }
  | { kind: "values"; values: number[] };

const SEPARATORS = /[,，、;\r\n]+/;
const WHOLE = /^\d+$/;
const DECIMAL = /^(?:\d+(?:\.\d*)?|\.\d+)$/;

export const PASTE_ERRORS: Record<PasteField, string> = {
  pageCount: "페이지 수는 0 이상의 정수로 콤마 구분하여 입력해 주세요.",
  thickness: "책두께는 0 이상의 숫자로 콤마 구분하여 입력해 주세요.",
};

export const FIELD_NAMES: Record<PasteField, string> = { pageCount: "페이지 수", thickness: "책두께" };

/** Reads pasted text as a list of two or more values for the field. */
export function parsePastedList(text: string, field: PasteField): PasteParse {
  const trimmed = text.trim();
  if (!SEPARATORS.test(trimmed)) return { kind: "plain" };
  const pieces = trimmed
    .split(SEPARATORS)
    .map((p) => p.trim())
    .filter((p) => p !== "");
  if (pieces.length < 2) return { kind: "plain" };
  const pattern = field === "pageCount" ? WHOLE : DECIMAL;
  const values: number[] = [];
  for (const piece of pieces) {
    const compact = piece.replace(/\s+/g, "");
    if (!pattern.test(compact)) return { kind: "invalid", message: PASTE_ERRORS[field] };
    values.push(Number(compact));
  }
  return { kind: "values", values };
}

/** The notice after a list was pasted: its text and kind. */
export function pasteNotice(field: PasteField, filled: number, leftOver: number): { text: string; kind: "info" | "success" } {
  let text = `${filled}개 세트의 ${FIELD_NAMES[field]}를 순서대로 입력했습니다.`;
  if (leftOver > 0) text += ` (세트 부족으로 ${leftOver}개 제외)`;
  return { text, kind: leftOver > 0 ? "info" : "success" };
}
