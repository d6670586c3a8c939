// The drag payloads that carry pages and slot moves between the page list
// and the cover sets.

import type { PageRef, SlotMove, SlotType } from "./types";

export const DRAG_MIME = "application/json";

/** The member set of a dragged page reference. */
function dragPageOf(p: PageRef): PageRef {
  return {
    pageNo: p.pageNo,
    filePath: p.filePath,
    widthMM: p.widthMM,
    heightMM: p.heightMM,
    rotate: p.rotate ?? 0,
    label: p.label ?? "",
  };
}

export function pagesPayload(pages: readonly PageRef[]): string {
  return JSON.stringify({ pages: pages.map(dragPageOf) });
}

export function slotMovePayload(move: SlotMove): string {
  return JSON.stringify({ slotMove: move });
}

export type DragPayload = { kind: "pages"; pages: PageRef[] } | { kind: "slotMove"; move: SlotMove };

const SLOT_NAMES: readonly SlotType[] = ["back", "spine", "front"];

function num(v: unknown, fallback: number): number {
  return typeof v === "number" && Number.isFinite(v) ? v : fallback;
}

/** Reads a drop's data; null for anything that is not one of our payloads. */
export function parseDragPayload(text: string | null | undefined): DragPayload | null {
  if (!text) return null;
  let data: unknown;
  try {
    data = JSON.parse(text);
  } catch {
    return null;
  }
  if (!data || typeof data !== "object") return null;
  const obj = data as Record<string, unknown>;
  const move = obj.slotMove as Record<string, unknown> | undefined;
  if (move && typeof move === "object") {
    const setIndex = move.setIndex;
    const slotType = move.slotType;
    if (typeof setIndex !== "number" || !Number.isInteger(setIndex) || setIndex < 0) return null;
    if (!SLOT_NAMES.includes(slotType as SlotType)) return null;
    return { kind: "slotMove", move: { setIndex, slotType: slotType as SlotType } };
  }
  if (Array.isArray(obj.pages)) {
    const pages: PageRef[] = [];
    for (const raw of obj.pages) {
      if (!raw || typeof raw !== "object") return null;
      const r = raw as Record<string, unknown>;
      if (typeof r.filePath !== "string" || typeof r.pageNo !== "number") return null;
      pages.push({
        pageNo: r.pageNo,
        filePath: r.filePath,
        widthMM: num(r.widthMM, 0),
        heightMM: num(r.heightMM, 0),
        rotate: num(r.rotate, 0),
        label: typeof r.label === "string" ? r.label : "",
      });
    }
    return pages.length ? { kind: "pages", pages } : null;
  }
  return null;
}
