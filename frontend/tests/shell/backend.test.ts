// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";

// A fresh module per test: backend.ts keeps its state at module level.
async function loadBackend() {
  vi.resetModules();
  return import("../../src/backend");
}

// What a rejection carries: its text as the user reads it, and its kind.
async function failure(p: Promise<unknown>): Promise<{ text: string; asString: string; templated: string; kind: string }> {
  const err: unknown = await p.then(
    () => {
      throw new Error("resolved");
    },
    (e: unknown) => e,
  );
  const { BackendError } = await import("../../src/backend");
  expect(err).toBeInstanceOf(BackendError);
  const e = err as InstanceType<typeof BackendError>;
  return { text: e.message, asString: String(e), templated: `${e}`, kind: e.kind };
}

function same(text: string, kind: string) {
  return { text, asString: text, templated: text, kind };
}

afterEach(() => {
  delete window.webkit;
  delete window.__quarvel;
  vi.unstubAllGlobals();
});

describe("calls through the window host", () => {
  it("settles every call with its own answer, errors with their text and kind", async () => {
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
    window.__quarvel!.resolve(sent[1]!.id, false, { error: "파일을 찾을 수 없습니다: /x.pdf", kind: "notFound" });
    window.__quarvel!.resolve(sent[0]!.id, true, "Ostrel Quarvel");
    await expect(a).resolves.toBe("Ostrel Quarvel");
    expect(await failure(b)).toEqual(same("파일을 찾을 수 없습니다: /x.pdf", "notFound"));
  });

  it.each([
    ["a bare text", "인쇄 실패", same("인쇄 실패", "failed")],
    ["an unknown kind", { error: "이상함", kind: "strange" }, same("이상함", "failed")],
    ["a cancel", { error: "표지 만들기를 취소했습니다", kind: "cancelled" }, same("표지 만들기를 취소했습니다", "cancelled")],
    ["some other value", { code: 3 }, same('{"code":3}', "failed")],
  ])("reads a failed answer given as %s", async (_, value, want) => {
    const sent: { id: number }[] = [];
    window.webkit = { messageHandlers: { quarvel: { postMessage: (m: string) => void sent.push(JSON.parse(m)) } } };
    const backend = await loadBackend();
    backend.connectBackend();
    const p = backend.call("MakeCover");
    window.__quarvel!.resolve(sent[0]!.id, false, value);
    expect(await failure(p)).toEqual(want);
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
    expect(await failure(backend.call("GetAppID"))).toEqual(same("gone", "failed"));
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
      return new Response(JSON.stringify(ok ? { ok, result: 7 } : { ok, error: "인수 오류", kind: "busy" }));
    });
    vi.stubGlobal("fetch", fetchMock);
    const backend = await loadBackend();
    expect(backend.hostKind()).toBe("browser");
    await expect(backend.call("CalcThickness")).resolves.toBe(7);
    expect(await failure(backend.call("CalcThickness", 1))).toEqual(same("인수 오류", "busy"));
    const [url, init] = fetchMock.mock.calls[0]!;
    expect(url).toBe("rpc/CalcThickness");
    expect((init!.headers as Record<string, string>)["X-Quarvel-Token"]).toBe("secret");
  });

  it("turns network failures and non-JSON answers into rejections", async () => {
    vi.stubGlobal("fetch", vi.fn(async () => {
      throw new TypeError("Failed to fetch");
    }));
    let backend = await loadBackend();
    expect(await failure(backend.call("GetAppID"))).toEqual(same("백엔드에 연결할 수 없습니다: Failed to fetch", "network"));

    vi.stubGlobal("fetch", vi.fn(async () => new Response("forbidden", { status: 403 })));
    backend = await loadBackend();
    expect((await failure(backend.call("GetAppID"))).text).toMatch(/403/);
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
    expect(await failure(backend.uploadFile(new File(["x"], "big.pdf")))).toEqual(same("파일이 너무 큽니다 (2GB 초과)", "tooLarge"));
    expect(await failure(backend.uploadFile(new File(["x"], "odd.pdf")))).toEqual(same("이름이 올바르지 않습니다", "failed"));
  });
});
