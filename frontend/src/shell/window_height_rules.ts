// How the window height follows the content. Pure rules; the DOM side is in
// window_height.ts.

const START_MIN_HEIGHT = 900;
const TOGGLE_MIN_HEIGHT = 600;

// Height to set once at start, or null to leave the window as it is. The
// window is never made smaller at start.
export function startHeightTarget(measured: number, current: number): number | null {
  const target = Math.max(START_MIN_HEIGHT, Math.round(measured), current);
  return Math.abs(target - current) >= 2 ? target : null;
}

// Height after the advanced section changed the settings area by `diff` px.
export function toggleHeightTarget(current: number, diff: number): number | null {
  if (Math.abs(diff) < 2) return null;
  return Math.max(TOGGLE_MIN_HEIGHT, current + diff);
}
