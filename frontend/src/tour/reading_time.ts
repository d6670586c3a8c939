// How long a tour card stays when nothing is read aloud: long enough to read
// its text, about 70 ms a syllable and never under 3 s.

const MS_PER_SYLLABLE = 70;
const MIN_MS = 3000;

/** Syllables of a text: each Hangul syllable, each other letter or digit. */
export function syllableCount(text: string): number {
  return text.match(/[\p{L}\p{N}]/gu)?.length ?? 0;
}

/** The reading time of a card's text in milliseconds. */
export function readingTimeMs(text: string): number {
  return Math.max(MIN_MS, syllableCount(text) * MS_PER_SYLLABLE);
}
