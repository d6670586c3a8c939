// The preferences held by the backend: what it holds comes first, older
// preferences of the page's own storage are handed over once, writes reach
// the backend with the last value only, and an unreachable backend leaves the
// page's own storage in use.
import { describe, expect, it, vi } from "vitest";
import { StoredPreferences } from "../../src/settings/preferences";
import { fakeBackend } from "../support/fake_backend";

function localStore(entries: Record<string, string> = {}) {
  const data = new Map(Object.entries(entries));
  return {
    data,
    get length() {
      return data.size;
    },
    key: (i: number) => [...data.keys()][i] ?? null,
    getItem: (k: string) => data.get(k) ?? null,
    setItem: (k: string, v: string) => void data.set(k, v),
  };
}

describe("preferences kept by the backend", () => {
  it("takes the backend's values over the page's and hands over what only the page had", async () => {
    const backend = fakeBackend({
      LoadPreferences: () => ({ "quarvel-last-printer": "PDF", broken: 7 }),
      StorePreference: () => null,
    });
    const local = localStore({ "quarvel-last-printer": "옛 프린터", quarvel_usage_tour_tts: "0", other: "x" });
    const store = new StoredPreferences(backend.call, local);
    await store.load();
    expect(store.getItem("quarvel-last-printer")).toBe("PDF");
    expect(store.getItem("quarvel_usage_tour_tts")).toBe("0");
    expect(store.getItem("broken")).toBeNull();
    // Keys of other programs on the same origin stay out.
    expect(store.getItem("other")).toBeNull();
    await store.flush();
    expect(backend.calls("StorePreference")).toEqual([["quarvel_usage_tour_tts", "0"]]);
  });

  it("a drag's many writes: the first goes at once, then only the newest; unchanged values not at all", async () => {
    const backend = fakeBackend({ LoadPreferences: () => ({ a: "1" }), StorePreference: () => null });
    const local = localStore();
    const store = new StoredPreferences(backend.call, local);
    await store.load();
    for (let x = 200; x <= 260; x += 10) store.setItem("quarvel_layout_v2", JSON.stringify({ colLeft: x }));
    store.setItem("a", "1");
    await store.flush();
    expect(backend.calls("StorePreference")).toEqual([
      ["quarvel_layout_v2", '{"colLeft":200}'],
      ["quarvel_layout_v2", '{"colLeft":260}'],
    ]);
    expect(local.data.get("quarvel_layout_v2")).toBe('{"colLeft":260}');
  });

  it("without the backend the page's own storage is read, and a failing store never throws", async () => {
    const backend = fakeBackend({ StorePreference: () => Promise.reject("디스크가 가득 찼습니다") });
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const store = new StoredPreferences(backend.call, localStore({ "quarvel-last-printer": "사무실" }));
    await store.load();
    expect(store.getItem("quarvel-last-printer")).toBe("사무실");
    store.setItem("quarvel-last-printer", "집");
    await store.flush();
    expect(store.getItem("quarvel-last-printer")).toBe("집");
  });
});
