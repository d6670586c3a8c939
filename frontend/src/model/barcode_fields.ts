// A set's barcode fields as the user types or pastes them. The codes are
// checked by the backend when the cover or its preview is made (its message
// names the set); here they are only tidied.

import type { SetRecord } from "./types";

export type CodeField = "isbn" | "addon";

/**
 * The add-on as written. A spreadsheet that took "03810" for a number gives
 * "3810": an add-on of one to four digits gets its leading zeros back.
 */
export function tidyAddon(text: string): string {
  const t = text.trim();
  return /^\d{1,4}$/.test(t) ? t.padStart(5, "0") : t;
}

/** Puts `text` into the set's ISBN or add-on field. */
export function typeCode(set: SetRecord, field: CodeField, text: string): void {
  if (field === "isbn") set.isbn = text.trim();
  else set.isbnAddon = tidyAddon(text);
}

/** The request's barcode entry of a set. */
export function barcodeOf(set: SetRecord): { isbn: string; addon: string } {
  return { isbn: set.isbn ?? "", addon: set.isbnAddon ?? "" };
}
