// @vitest-environment jsdom
// The tour's narration: the stored preference, the backend voice, the local
// fallback with its settings, and late answers that are not played.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { Narration, toggleLook } from "../../src/tour/narration";
import { deferred, settle } from "../support/fixtures";

class Store {
  data = new Map<string, string>();
  getItem(k: string) {
    return this.data.get(k) ?? null;
  }
  setItem(k: string, v: string) {
    this.data.set(k, v);
  }
}

interface FakeUtterance {
  text: string;
  lang: string;
  rate: number;
  pitch: number;
  voice: { name: string } | null;
  onend: (() => void) | null;
  onerror: (() => void) | null;
}

let spoken: FakeUtterance[];
let played: string[];

beforeEach(() => {
  spoken = [];
  played = [];
  const voices = [
    { name: "Microsoft Zira Desktop", lang: "en-US" },
    { name: "Microsoft SunHi Online (Natural)", lang: "ko-KR" },
  ];
  vi.stubGlobal("SpeechSynthesisUtterance", function (this: FakeUtterance, text: string) {
    Object.assign(this, { text, lang: "", rate: 1, pitch: 1, voice: null, onend: null, onerror: null });
  });
  Object.defineProperty(window, "speechSynthesis", {
    configurable: true,
    value: {
      getVoices: () => voices,
      speak: (u: FakeUtterance) => {
        spoken.push(u);
        setTimeout(() => u.onend?.(), 0);
      },
      cancel: vi.fn(),
      addEventListener: vi.fn(),
    },
  });
  vi.stubGlobal(
    "Audio",
    class {
      private listeners = new Map<string, () => void>();
      constructor(public src: string) {}
      addEventListener(type: string, fn: () => void) {
        this.listeners.set(type, fn);
      }
      play() {
        played.push(this.src);
        setTimeout(() => this.listeners.get("ended")?.(), 0);
        return Promise.resolve();
      }
      pause() {}
      removeAttribute() {}
    },
  );
});

afterEach(() => {
  vi.unstubAllGlobals();
});

function narration(call: (name: string, ...args: unknown[]) => Promise<unknown>, store = new Store(), shown = () => true) {
  return new Narration({ call, hasOperation: (n) => n === "SynthesizeTourSpeech", store, tourShown: shown });
}

describe("tour narration", () => {
  it("reads the stored preference: off only for \"0\", and stores the toggle", () => {
    for (const [stored, on] of [
      [null, true],
      ["1", true],
      ["yes", true],
      ["0", false],
    ] as const) {
      const store = new Store();
      if (stored !== null) store.setItem("quarvel_usage_tour_tts", stored);
      expect(narration(vi.fn(), store).on).toBe(on);
    }
    const store = new Store();
    const n = narration(vi.fn(), store);
    n.toggle();
    expect(store.getItem("quarvel_usage_tour_tts")).toBe("0");
    n.toggle();
    expect(store.getItem("quarvel_usage_tour_tts")).toBe("1");
    expect(toggleLook(true)).toEqual({ text: "음성 끄기", title: "단계 설명을 읽지 않습니다", pressed: true });
    expect(toggleLook(false)).toEqual({ text: "음성 켜기", title: "단계 설명을 음성으로 읽습니다", pressed: false });
  });

  it("plays the backend's audio and ends when it ends", async () => {
    const call = vi.fn(async () => "data:audio/mpeg;base64,AAAA");
    await narration(call).speak("안녕하세요");
    expect(call).toHaveBeenCalledWith("SynthesizeTourSpeech", "안녕하세요");
    expect(played).toEqual(["data:audio/mpeg;base64,AAAA"]);
    expect(spoken).toHaveLength(0);
  });

  it("falls back to the local voice in Korean at rate 1.2 and pitch 1.05 with the preferred voice", async () => {
    await narration(vi.fn(async () => Promise.reject("연결 실패"))).speak("다음 단계");
    expect(spoken).toHaveLength(1);
    expect(spoken[0]).toMatchObject({ text: "다음 단계", lang: "ko-KR", rate: 1.2, pitch: 1.05 });
    expect(spoken[0].voice?.name).toBe("Microsoft SunHi Online (Natural)");
    expect(played).toHaveLength(0);
  });

  it("offline, asks no backend; without a Korean voice, the system default reads", async () => {
    Object.defineProperty(navigator, "onLine", { configurable: true, get: () => false });
    try {
      const call = vi.fn();
      await narration(call).speak("오프라인");
      expect(call).not.toHaveBeenCalled();
      expect(spoken.map((u) => u.text)).toEqual(["오프라인"]);
    } finally {
      delete (navigator as { onLine?: boolean }).onLine;
    }
    const english = [{ name: "Microsoft Zira Desktop", lang: "en-US" }];
    (window.speechSynthesis as unknown as { getVoices: () => unknown[] }).getVoices = () => english;
    await narration(vi.fn(async () => null)).speak("기본 음성");
    expect(spoken[1]).toMatchObject({ text: "기본 음성", lang: "ko-KR", voice: null });
  });

  it("says nothing when narration is off, and drops audio that arrives after the speech stopped", async () => {
    const store = new Store();
    store.setItem("quarvel_usage_tour_tts", "0");
    const off = vi.fn();
    await narration(off, store).speak("읽지 않음");
    expect(off).not.toHaveBeenCalled();

    const answer = deferred<unknown>();
    const n = narration(() => answer.promise);
    const speaking = n.speak("늦은 답");
    await settle();
    n.stop();
    answer.resolve("data:audio/mpeg;base64,BBBB");
    await speaking;
    expect(played).toHaveLength(0);
    expect(spoken).toHaveLength(0);
  });
});
