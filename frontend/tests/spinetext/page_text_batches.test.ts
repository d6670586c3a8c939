// ReadPageText calls asked together go to the backend as ReadPageTexts
// batches (faked here): each caller gets its own page's answer or error.
import { describe, expect, it, vi } from "vitest";
import { batchPageTextCalls } from "../../src/spinetext/page_text_batches";
import type { CallBackend } from "../../src/spinetext/read_front";

/** A backend answering each [path, page] with its name, or {error} for "bad" files; every call recorded. */
function backend() {
  return vi.fn<CallBackend>(async (name, ...args) => {
    if (name === "ReadPageTexts") {
      return (args[0] as [string, number][]).map(([path, pageNo]) =>
        path.includes("bad") ? { error: `읽지 못했습니다: ${path}` } : { width: 1, height: 2, runs: [{ text: `${path}#${pageNo}` }] },
      );
    }
    return `${name} done`;
  });
}

const textOf = (page: unknown) => (page as { runs: { text: string }[] }).runs[0].text;

describe("page texts read in batches", () => {
  it.each([
    { name: "one page", pages: 1, perBatch: 4, batches: [1] },
    { name: "a full batch", pages: 4, perBatch: 4, batches: [4] },
    { name: "more pages than a batch", pages: 10, perBatch: 4, batches: [4, 4, 2] },
  ])("$name: every page asked in one turn goes out at once, answered in its place", async ({ pages, perBatch, batches }) => {
    const call = backend();
    const batched = batchPageTextCalls(call, perBatch);
    // Asked out of page order, each caller waits for its own page.
    const asked = Array.from({ length: pages }, (_, i) => ({ path: `/b/${i % 3}.pdf`, pageNo: pages - i }));
    const answers = await Promise.all(asked.map((a) => batched("ReadPageText", a.path, a.pageNo)));
    expect(answers.map(textOf)).toEqual(asked.map((a) => `${a.path}#${a.pageNo}`));
    expect(call.mock.calls.map(([name, list]) => [name, (list as unknown[]).length])).toEqual(
      batches.map((n) => ["ReadPageTexts", n]),
    );
  });

  it("rejects only the page the backend could not read", async () => {
    const batched = batchPageTextCalls(backend());
    const results = await Promise.allSettled([
      batched("ReadPageText", "/b/good.pdf", 1),
      batched("ReadPageText", "/b/bad.pdf", 2),
      batched("ReadPageText", "/b/good.pdf", 3),
    ]);
    expect(results.map((r) => r.status)).toEqual(["fulfilled", "rejected", "fulfilled"]);
    expect(String((results[1] as PromiseRejectedResult).reason)).toContain("읽지 못했습니다: /b/bad.pdf");
  });

  it("rejects every page of a batch whose call fails or answers the wrong number", async () => {
    for (const answer of [() => Promise.reject(new Error("끊김")), async () => [{ runs: [] }]]) {
      const batched = batchPageTextCalls(vi.fn<CallBackend>(answer));
      const results = await Promise.allSettled([batched("ReadPageText", "/b/a.pdf", 1), batched("ReadPageText", "/b/a.pdf", 2)]);
      expect(results.map((r) => r.status)).toEqual(["rejected", "rejected"]);
    }
  });

  it("sends reads of later turns in batches of their own and passes other calls through", async () => {
    const call = backend();
    const batched = batchPageTextCalls(call);
    await batched("ReadPageText", "/b/a.pdf", 1);
    expect(await batched("MakeCover", { x: 1 })).toBe("MakeCover done");
    await Promise.all([batched("ReadPageText", "/b/a.pdf", 2), batched("ReadPageText", "/b/a.pdf", 3)]);
    expect(call.mock.calls).toEqual([
      ["ReadPageTexts", [["/b/a.pdf", 1]]],
      ["MakeCover", { x: 1 }],
      ["ReadPageTexts", [["/b/a.pdf", 2], ["/b/a.pdf", 3]]],
    ]);
  });
});
