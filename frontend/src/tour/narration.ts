// The tour's voice: the backend's narration (an MP3 data URL) when it is
// there and the web view is online, the web view's own speech synthesis
// otherwise. Speech problems never stop the tour: a failing backend voice
// falls back to local speech, a failing local speech just ends.

import { readTourNarration, storeTourNarration, type KeyValueStore } from "../settings/preferences";
import { preferredVoice } from "./voice";

interface NarrationServices {
  call(name: string, ...args: unknown[]): Promise<unknown>;
  hasOperation(name: string): boolean;
  store: KeyValueStore | null;
  /** Whether the tour is shown; audio that arrives after it closed is not played. */
  tourShown(): boolean;
}

/** The toggle's look for a narration state. */
export function toggleLook(on: boolean): { text: string; title: string; pressed: boolean } {
  return on
    ? { text: "음성 끄기", title: "단계 설명을 읽지 않습니다", pressed: true }
    : { text: "음성 켜기", title: "단계 설명을 음성으로 읽습니다", pressed: false };
}

const VOICE_WAIT_MS = 500;

function speechSynthesisOrNull(): SpeechSynthesis | null {
  try {
    return typeof window !== "undefined" && "speechSynthesis" in window ? window.speechSynthesis : null;
  } catch {
    return null;
  }
}

export class Narration {
  on: boolean;
  private serial = 0;
  private audio: HTMLAudioElement | null = null;
  private endCurrent: (() => void) | null = null;
  private voices: SpeechSynthesisVoice[] = [];

  constructor(private readonly services: NarrationServices) {
    this.on = readTourNarration(services.store);
  }

  private backendVoice(): boolean {
    return this.services.hasOperation("SynthesizeTourSpeech");
  }

  /** Whether any voice can speak (the toggle is hidden otherwise). */
  available(): boolean {
    return this.backendVoice() || speechSynthesisOrNull() !== null;
  }

  /** Flips the preference, stores it, and stops the speech when turned off. */
  toggle(): void {
    this.on = !this.on;
    storeTourNarration(this.on, this.services.store);
    if (!this.on) this.stop();
  }

  /** Starts reading the local voice list; it is awaited briefly when speaking. */
  loadVoices(): void {
    const synth = speechSynthesisOrNull();
    if (!synth) return;
    const take = () => {
      try {
        this.voices = synth.getVoices();
      } catch {
        this.voices = [];
      }
    };
    take();
    synth.addEventListener?.("voiceschanged", take, { once: true });
  }

  /** Stops what is playing or being spoken. */
  stop(): void {
    this.serial++;
    const end = this.endCurrent;
    this.endCurrent = null;
    if (this.audio) {
      try {
        this.audio.pause();
      } catch {
        // nothing to pause
      }
      this.audio.removeAttribute("src");
      this.audio = null;
    }
    try {
      speechSynthesisOrNull()?.cancel();
    } catch {
      // nothing to cancel
    }
    end?.();
  }

  /** Reads `text`; resolves when the reading has ended (at once when narration is off). */
  async speak(text: string): Promise<void> {
    if (!this.on || !text.trim()) return;
    this.stop();
    const id = ++this.serial;
    const current = () => id === this.serial && this.on && this.services.tourShown();
    const online = typeof navigator === "undefined" || navigator.onLine !== false;
    if (this.backendVoice() && online) {
      try {
        const url = await this.services.call("SynthesizeTourSpeech", text);
        if (!current()) return;
        if (typeof url === "string" && url.startsWith("data:audio/")) {
          await this.play(url);
          return;
        }
      } catch {
        // falls back to the local voice
      }
    }
    if (!current()) return;
    await this.speakLocally(text, id);
  }

  private play(url: string): Promise<void> {
    return new Promise((resolve) => {
      const audio = new Audio(url);
      this.audio = audio;
      const done = () => {
        if (this.endCurrent === done) this.endCurrent = null;
        if (this.audio === audio) this.audio = null;
        resolve();
      };
      this.endCurrent = done;
      audio.addEventListener("ended", done);
      audio.addEventListener("error", done);
      audio.play().catch(done);
    });
  }

  private async waitForVoices(): Promise<SpeechSynthesisVoice[]> {
    const synth = speechSynthesisOrNull();
    if (!synth) return [];
    if (!this.voices.length) this.voices = synth.getVoices();
    if (this.voices.length) return this.voices;
    await new Promise<void>((resolve) => {
      const timer = setTimeout(resolve, VOICE_WAIT_MS);
      synth.addEventListener?.(
        "voiceschanged",
        () => {
          clearTimeout(timer);
          resolve();
        },
        { once: true },
      );
    });
    this.voices = synth.getVoices();
    return this.voices;
  }

  private async speakLocally(text: string, id: number): Promise<void> {
    const synth = speechSynthesisOrNull();
    if (!synth || typeof SpeechSynthesisUtterance === "undefined") return;
    const voices = await this.waitForVoices();
    if (id !== this.serial || !this.on || !this.services.tourShown()) return;
    await new Promise<void>((resolve) => {
      const u = new SpeechSynthesisUtterance(text);
      u.lang = "ko-KR";
      u.rate = 1.2;
      u.pitch = 1.05;
      const voice = preferredVoice(voices);
      if (voice) u.voice = voice;
      // Some engines never report the end of an utterance (no voice at all,
      // long texts): a generous limit keeps the tour from waiting forever.
      const limit = setTimeout(() => done(), Math.max(4000, text.length * 200));
      const done = () => {
        clearTimeout(limit);
        if (this.endCurrent === done) this.endCurrent = null;
        resolve();
      };
      this.endCurrent = done;
      u.onend = done;
      u.onerror = done;
      try {
        synth.speak(u);
      } catch {
        done();
      }
    });
  }
}
