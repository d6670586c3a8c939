// The hardcover forms' parameters (양장 case wrap, 자켓 dust jacket): one
// table of their request keys, their fields' ids and defaults, read by the
// output fields, the cover request, the configuration and settings documents.
// `jacket`: the field applies to the jacket only.

import { readNumber } from "../model/read_number";
import type { CoverForm } from "../model/types";

export const CASE_FIELDS = [
  { key: "boardMM", id: "txtBoardMM", def: 2.5, jacket: false },
  { key: "squareMM", id: "txtSquareMM", def: 3, jacket: false },
  { key: "jointMM", id: "txtJointMM", def: 8, jacket: false },
  { key: "turnInMM", id: "txtTurnInMM", def: 15, jacket: false },
  { key: "spineExtraMM", id: "txtSpineExtraMM", def: 0, jacket: false },
  { key: "easeMM", id: "txtEaseMM", def: 1, jacket: true },
] as const;

export type CaseKey = (typeof CASE_FIELDS)[number]["key"];
/** The parameters as typed. */
export type CaseTexts = Record<CaseKey, string>;
export type CaseNumbers = Record<CaseKey, number>;

const COVER_FORMS: readonly CoverForm[] = ["plain", "flaps", "case", "jacket"];

export function isCoverForm(v: unknown): v is CoverForm {
  return typeof v === "string" && (COVER_FORMS as readonly string[]).includes(v);
}

/** The form, or plain for anything that is not one. */
export function coverFormOr(v: unknown): CoverForm {
  return isCoverForm(v) ? v : "plain";
}

/** Whether the form's sheet has flaps (and the flap widths apply). */
export function formHasFlaps(form: CoverForm): boolean {
  return form === "flaps" || form === "jacket";
}

/** Whether a field of the table applies to the form. */
export function caseFieldShown(form: CoverForm, jacketOnly: boolean): boolean {
  return form === "jacket" || (form === "case" && !jacketOnly);
}

export function defaultCaseTexts(): CaseTexts {
  return Object.fromEntries(CASE_FIELDS.map((f) => [f.key, String(f.def)])) as CaseTexts;
}

/** The typed parameters as numbers; a field without a number is its default (0 stays 0). */
export function caseNumbers(texts: Partial<CaseTexts> | undefined): CaseNumbers {
  return Object.fromEntries(
    CASE_FIELDS.map((f) => [f.key, readNumber(texts?.[f.key]) ?? f.def]),
  ) as CaseNumbers;
}

/** The members of a stored record (numbers or texts) as field texts; missing ones from `fallback`. */
export function caseTextsFrom(raw: Record<string, unknown>, fallback: CaseTexts): CaseTexts {
  return Object.fromEntries(
    CASE_FIELDS.map((f) => {
      const v = raw[f.key];
      const text = typeof v === "number" && Number.isFinite(v) ? String(v) : typeof v === "string" ? v : null;
      return [f.key, text !== null && readNumber(text) !== null ? text : fallback[f.key]];
    }),
  ) as CaseTexts;
}
