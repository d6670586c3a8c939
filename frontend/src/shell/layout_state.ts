// The pane layout: width of the left pane and height of the source-file card,
// stored per user under one key. Pure functions, so the rules can be tested.

export const LAYOUT_KEY = "quarvel_layout_v2";

export interface LayoutState {
  colLeft: number;
  rowFile: number;
}

export const DEFAULT_LAYOUT: Readonly<LayoutState> = { colLeft: 300, rowFile: 150 };

function numberOr(value: unknown, fallback: number): number {
  return typeof value === "number" && Number.isFinite(value) ? value : fallback;
}

// Reads a stored layout; a member that is missing or not a number falls back
// to its default, unreadable text gives the defaults.
export function parseLayout(raw: string | null | undefined): LayoutState {
  if (!raw) return { ...DEFAULT_LAYOUT };
  let parsed: unknown;
  try {
    parsed = JSON.parse(raw);
  } catch {
    return { ...DEFAULT_LAYOUT };
  }
  if (typeof parsed !== "object" || parsed === null || Array.isArray(parsed)) {
    return { ...DEFAULT_LAYOUT };
  }
  const o = parsed as Record<string, unknown>;
  return {
    colLeft: numberOr(o.colLeft, DEFAULT_LAYOUT.colLeft),
    rowFile: numberOr(o.rowFile, DEFAULT_LAYOUT.rowFile),
  };
}

function serializeLayout(state: LayoutState): string {
  return JSON.stringify({ colLeft: state.colLeft, rowFile: state.rowFile });
}

function clamp(v: number, lo: number, hi: number): number {
  return Math.min(Math.max(v, lo), hi);
}

// Left pane width for a pointer `offset` px right of the pane's left edge.
export function clampColLeft(offset: number, workAreaWidth: number): number {
  return clamp(offset, 220, Math.max(240, workAreaWidth - 260));
}

// Source-file card height for a pointer `offset` px below the card's top.
export function clampRowFile(offset: number, leftPaneHeight: number): number {
  return clamp(offset, 80, Math.max(120, leftPaneHeight - 120));
}

// Storage that may be missing or may throw (private modes, full disks).
export interface KeyValueStore {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

export function loadLayout(store: KeyValueStore | undefined): LayoutState {
  try {
    return parseLayout(store?.getItem(LAYOUT_KEY));
  } catch {
    return { ...DEFAULT_LAYOUT };
  }
}

export function saveLayout(store: KeyValueStore | undefined, state: LayoutState): void {
  try {
    store?.setItem(LAYOUT_KEY, serializeLayout(state));
  } catch {
    // a failing write is ignored
  }
}
