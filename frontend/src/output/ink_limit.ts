// The shop's limit of total ink (고급 설정 "잉크 총량 한도"), which preflight
// judges four-colour fills and pictures against. It lives in the application
// configuration and goes with every cover request.

/** The backend's default (CoverParams and AppConfig), and the range it accepts. */
export const INK_LIMIT = { fallback: 300, least: 100, most: 400 } as const;

/** The limit a typed or stored value stands for: a number in range, else the default. */
export function readInkLimit(value: unknown): number {
  const n = typeof value === "number" ? value : typeof value === "string" && value.trim() !== "" ? Number(value) : NaN;
  return Number.isFinite(n) && n >= INK_LIMIT.least && n <= INK_LIMIT.most ? n : INK_LIMIT.fallback;
}
