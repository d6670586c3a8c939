// Notices of the backend at start: each text shown once as an error toast;
// anything else the backend might answer shows nothing and throws nothing.
import { describe, expect, it, vi } from "vitest";
import { showStartNotices } from "../../src/shell/start_notices";
import { fakeBackend } from "../support/fake_backend";

describe("start notices", () => {
  const cases: { name: string; answer: () => unknown; shown: string[] }[] = [
    { name: "two notices, in order", answer: () => ["설정 파일이 너무 커서 …", "둘째"], shown: ["설정 파일이 너무 커서 …", "둘째"] },
    { name: "none", answer: () => [], shown: [] },
    { name: "empty and non-text entries are skipped", answer: () => ["", 5, null, "남음"], shown: ["남음"] },
    { name: "not a list", answer: () => ({ text: "x" }), shown: [] },
    { name: "the call fails", answer: () => Promise.reject("알 수 없는 작업입니다"), shown: [] },
  ];
  for (const c of cases) {
    it(c.name, async () => {
      vi.spyOn(console, "warn").mockImplementation(() => {});
      const backend = fakeBackend({ TakeStartNotices: c.answer });
      const shown: [string, string][] = [];
      await showStartNotices(backend.call, (text, kind) => shown.push([kind, text]));
      expect(shown).toEqual(c.shown.map((text) => ["error", text]));
      expect(backend.calls("TakeStartNotices")).toHaveLength(1);
    });
  }
});
