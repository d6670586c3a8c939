// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";

// A fresh module per test: backend.ts keeps its state at module level.
async function loadBackend() {
  vi.resetModules();
  return import("../../src/backend");
}

afterEach(() => {
  delete window.webkit;
  delete window.__quarvel;
  vi.unstubAllGlobals();
});

describe("calls through the window host", () => {
  it("settles every call with its own answer, errors as text", async () => {
    const sent: { id: number; name: string; args: unknown[] }[] = [];
    window.webkit = { messageHandlers: { quarvel: { postMessage: (m: string) => void sent.push(JSON.parse(m)) } } };
    const backend = await loadBackend();
    backend.connectBackend();
    expect(backend.hostKind()).toBe("window");

    const a = backend.call("GetAppID");
    const b = backend.call("GetPageInfo", "/x.pdf");
    expect(sent.map((s) => [s.name, s.args])).toEqual([
      ["GetAppID", []],
      ["GetPageInfo", ["/x.pdf"]],
    ]);
    // answers in the other order
    window.__quarvel!.resolve(sent[1]!.id, false, "파일을 찾을 수 없습니다: /x.pdf");
    window.__quarvel!.resolve(sent[0]!.id, true, "Ostrel Quarvel");
    await expect(a).resolves.toBe("Ostrel Quarvel");
    await expect(b).rejects.toBe("파일을 찾을 수 없습니다: /x.pdf");
  });

  it("rejects when the message cannot be posted", async () => {
    window.webkit = {
      messageHandlers: {
        quarvel: {
          postMessage: () => {
            throw new Error("gone");
          },
        },
      },
    };
    const backend = await loadBackend();
    backend.connectBackend();
    await expect(backend.call("GetAppID")).rejects.toBe("gone");
  });

  it("delivers events to every subscriber until unsubscribed", async () => {
    window.webkit = { messageHandlers: { quarvel: { postMessage: () => {} } } };
    const backend = await loadBackend();
    backend.connectBackend();
    const got: unknown[] = [];
    const off = backend.on("print:progress", (p) => got.push(p));
    backend.on("print:progress", () => {
      throw new Error("a broken handler does not stop the others");
    });
    window.__quarvel!.emit("print:progress", { percent: 50 });
    off();
    window.__quarvel!.emit("print:progress", { percent: 100 });
    expect(got).toEqual([{ percent: 50 }]);
  });
});

describe("calls through the browser host", () => {
  it("posts the argument array with the token and unwraps the answer", async () => {
    window.history.replaceState(null, "", "/?token=secret");
    const fetchMock = vi.fn(async (url: string, init?: RequestInit) => {
      if (url.startsWith("operations")) return new Response("[]");
      const args = JSON.parse(String(init!.body)) as unknown[];
      const ok = args.length === 0;
      return new Response(JSON.stringify(ok ? { ok, result: 7 } : { ok, error: "인수 오류" }));
    });
    vi.stubGlobal("fetch", fetchMock);
    const backend = await loadBackend();
    expect(backend.hostKind()).toBe("browser");
    await expect(backend.call("CalcThickness")).resolves.toBe(7);
    await expect(backend.call("CalcThickness", 1)).rejects.toBe("인수 오류");
    const [url, init] = fetchMock.mock.calls[0]!;
    expect(url).toBe("rpc/CalcThickness");
    expect((init!.headers as Record<string, string>)["X-Quarvel-Token"]).toBe("secret");
  });

  it("turns network failures and non-JSON answers into rejections", async () => {
    vi.stubGlobal("fetch", vi.fn(async () => {
      throw new TypeError("Failed to fetch");
    }));
    let backend = await loadBackend();
    await expect(backend.call("GetAppID")).rejects.toMatch(/^백엔드에 연결할 수 없습니다/);

    vi.stubGlobal("fetch", vi.fn(async () => new Response("forbidden", { status: 403 })));
    backend = await loadBackend();
    await expect(backend.call("GetAppID")).rejects.toMatch(/403/);
  });

  it("uploads a dropped file with its name and the token and returns the stored path", async () => {
    window.history.replaceState(null, "", "/?token=secret");
    const fetchMock = vi.fn(async (url: string, _init?: RequestInit) => {
      if (url.startsWith("operations")) return new Response("[]");
      if (url.includes("big")) return new Response("too large", { status: 413 });
      if (url.includes("odd")) return new Response(JSON.stringify({ error: "이름이 올바르지 않습니다" }), { status: 400 });
      return new Response(JSON.stringify({ path: "/tmp/quarvel-up/표지 1.pdf" }));
    });
    vi.stubGlobal("fetch", fetchMock);
    const backend = await loadBackend();
    const file = new File(["%PDF-1.4 body"], "표지 1.pdf");
    await expect(backend.uploadFile(file)).resolves.toBe("/tmp/quarvel-up/표지 1.pdf");
    const [url, init] = fetchMock.mock.calls[0]!;
    expect(url).toBe(`upload?name=${encodeURIComponent("표지 1.pdf")}`);
    expect(init!.method).toBe("POST");
    expect(init!.body).toBe(file);
    expect((init!.headers as Record<string, string>)["X-Quarvel-Token"]).toBe("secret");
    await expect(backend.uploadFile(new File(["x"], "big.pdf"))).rejects.toBe("파일이 너무 큽니다 (2GB 초과)");
    await expect(backend.uploadFile(new File(["x"], "odd.pdf"))).rejects.toBe("이름이 올바르지 않습니다");
  });
});
