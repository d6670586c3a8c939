// The paper stocks a settings document carries: those of its sets (their
// own paper, further sections, cover stock and endpapers), of the toolbar
// default and of the job's allowances, except the eight fixed papers that
// every library has. On another machine a stock is matched by name and
// thickness; one the library lacks keeps the document's micrometres and is
// offered for adding.

import { isFixedPaper, papers, type Paper } from "../model/paper";
import type { SpineAllowances } from "../model/set_spine";
import type { SetRecord } from "../model/types";

/** A stock as a document writes it. */
export interface DocumentStock {
  key: string;
  name: string;
  micrometres: number;
}

type Loose = Record<string, unknown>;
const isObject = (v: unknown): v is Loose => typeof v === "object" && v !== null && !Array.isArray(v);

function keysOfAllowances(a: SpineAllowances | null | undefined): string[] {
  return a ? [a.coverKey, a.endpaperKey] : [];
}

/** The stocks the sets, the toolbar default and the job's allowances use, beyond the fixed eight. */
export function stocksUsed(sets: readonly SetRecord[], defaultPaperKey: string, job: SpineAllowances): DocumentStock[] {
  const keys = new Set<string>([defaultPaperKey, ...keysOfAllowances(job)]);
  for (const set of sets) {
    keys.add(set.paperKey);
    for (const s of set.extraSections ?? []) keys.add(s.paperKey);
    for (const k of keysOfAllowances(set.spineAllowances)) keys.add(k);
  }
  const out: DocumentStock[] = [];
  for (const p of papers()) {
    if (keys.has(p.key) && !isFixedPaper(p.key)) out.push({ key: p.key, name: p.label, micrometres: p.micrometres });
  }
  return out;
}

/** The document's stocks as written (entries that are no stock are passed over). */
function readStocks(raw: unknown): DocumentStock[] {
  if (!Array.isArray(raw)) return [];
  return raw.flatMap((s) =>
    isObject(s) && typeof s.key === "string" && s.key && typeof s.name === "string" && s.name.trim() &&
    typeof s.micrometres === "number" && Number.isFinite(s.micrometres) && s.micrometres > 0
      ? [{ key: s.key, name: s.name.trim(), micrometres: s.micrometres }]
      : [],
  );
}

/**
 * How the document's keys read here: a stock of the same name and thickness
 * in the library takes its key; any other is unknown and gets a key free
 * here (its own when that is free).
 */
export function reconcileStocks(raw: unknown, library: readonly Paper[] = papers()): { keyMap: Map<string, string>; unknown: Paper[] } {
  const keyMap = new Map<string, string>();
  const unknown: Paper[] = [];
  const taken = new Set(library.map((p) => p.key));
  for (const s of readStocks(raw)) {
    const same = library.find((p) => p.label.trim() === s.name && p.micrometres === s.micrometres);
    if (same) {
      keyMap.set(s.key, same.key);
      continue;
    }
    let key = s.key;
    for (let n = 2; taken.has(key); n++) key = `${s.key}-${n}`;
    taken.add(key);
    keyMap.set(s.key, key);
    unknown.push({ key, label: s.name, micrometres: s.micrometres });
  }
  return { keyMap, unknown };
}

/** The document with its paper keys read through `keyMap` (a copy; keys not in the map stay). */
export function remapDocumentKeys(doc: Loose, keyMap: ReadonlyMap<string, string>): Loose {
  if (keyMap.size === 0) return doc;
  const map = (k: unknown) => (typeof k === "string" && keyMap.has(k) ? keyMap.get(k) : k);
  const allowances = (a: unknown) => (isObject(a) ? { ...a, coverKey: map(a.coverKey), endpaperKey: map(a.endpaperKey) } : a);
  const ui = isObject(doc.ui)
    ? { ...doc.ui, defaultPaperKey: map(doc.ui.defaultPaperKey), spineAllowances: allowances(doc.ui.spineAllowances) }
    : doc.ui;
  const sets = Array.isArray(doc.sets)
    ? doc.sets.map((e) =>
        isObject(e)
          ? {
              ...e,
              paperKey: map(e.paperKey),
              extraSections: Array.isArray(e.extraSections)
                ? e.extraSections.map((x) => (isObject(x) ? { ...x, paperKey: map(x.paperKey) } : x))
                : e.extraSections,
              spineAllowances: allowances(e.spineAllowances),
            }
          : e,
      )
    : doc.sets;
  return { ...doc, ui, sets };
}
