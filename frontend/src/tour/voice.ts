// Choosing the local voice that reads the tour: a score from each voice's
// name and language; Korean neural voices first, known male or old desktop
// voices last.

interface VoiceLike {
  name: string;
  lang: string;
}

const FEMALE_KOREAN = ["sunhi", "heami", "he-mi", "yujin", "seohyeon", "seo-hyeon", "jimin", "ji-min", "soonbok", "jiyoon", "ji-yoon"];
const AVOIDED = ["injoon", "hyunsu", "gookmin", "bongjin"];

const hasAny = (text: string, words: readonly string[]) => words.some((w) => text.includes(w));

export function scoreVoice(v: VoiceLike): number {
  const name = (v.name ?? "").toLowerCase();
  const lang = (v.lang ?? "").toLowerCase();
  let score = 0;
  if (lang.startsWith("ko")) score += 10;
  if (hasAny(name, ["korean", "한국"])) score += 4;
  if (hasAny(name, ["natural", "neural", "online"])) score += 12;
  if (hasAny(name, FEMALE_KOREAN)) score += 8;
  if (name.includes("sunhi")) score += 4;
  if (hasAny(name, AVOIDED)) score -= 10;
  if (hasAny(name, ["desktop", "sapi"])) score -= 6;
  return score;
}

/** The best-scoring voice (the earlier on ties), or null when none scores above 0. */
export function preferredVoice<V extends VoiceLike>(voices: readonly V[]): V | null {
  let best: V | null = null;
  let bestScore = 0;
  for (const v of voices) {
    const s = scoreVoice(v);
    if (s > bestScore) {
      best = v;
      bestScore = s;
    }
  }
  return best;
}
