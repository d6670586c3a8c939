// Colour texts for the title bar: computed CSS colours become "#rrggbb".

function hex2(n: number): string {
  return n.toString(16).padStart(2, "0");
}

// "#abc" doubles each digit, "#aabbcc" passes unchanged, rgb()/rgba() take
// their first three components as integers clamped to 0..255 (alpha dropped);
// anything else gives "".
export function cssColorToHex(text: string): string {
  const t = text.trim();
  if (/^#[0-9a-fA-F]{3}$/.test(t)) {
    return ("#" + [...t.slice(1)].map((c) => c + c).join("")).toLowerCase();
  }
  if (/^#[0-9a-fA-F]{6}$/.test(t)) return t;
  const m = /^rgba?\(\s*([^)]*)\)$/i.exec(t);
  if (!m) return "";
  const parts = m[1]!.split(/[\s,/]+/).filter((p) => p.length > 0);
  if (parts.length < 3) return "";
  const rgb: number[] = [];
  for (const p of parts.slice(0, 3)) {
    const v = Number.parseFloat(p);
    if (!Number.isFinite(v)) return "";
    rgb.push(Math.min(255, Math.max(0, Math.trunc(v))));
  }
  return "#" + rgb.map(hex2).join("");
}

// A computed colour that paints nothing: "transparent" or alpha 0.
export function isTransparent(text: string): boolean {
  const t = text.trim().toLowerCase();
  if (t === "transparent" || t === "") return true;
  const m = /^rgba\(\s*([^)]*)\)$/.exec(t);
  if (!m) return false;
  const parts = m[1]!.split(/[\s,/]+/).filter((p) => p.length > 0);
  return parts.length >= 4 && Number.parseFloat(parts[3]!) === 0;
}
