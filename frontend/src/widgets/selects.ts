// The paper and print-side selects that the toolbar defaults, the set cards'
// basis and the bulk dialog share: one option per paper of the library in
// its order, and "양면" / "단면".

import { papers, PRINT_SIDES } from "../model/paper";

/** Fills a select with one option per paper of the library, keeping its choice where it still exists. */
export function fillPaperSelect(select: HTMLSelectElement): void {
  const chosen = select.value;
  select.textContent = "";
  for (const p of papers()) select.add(new Option(p.label, p.key));
  if (chosen && papers().some((p) => p.key === chosen)) select.value = chosen;
}

/** Fills a select with the print sides "양면" (double) and "단면" (single). */
export function fillPrintSideSelect(select: HTMLSelectElement): void {
  select.textContent = "";
  for (const s of PRINT_SIDES) select.add(new Option(s.label, s.value));
}
