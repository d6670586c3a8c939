// Files opened from outside the page (command line, a second start).
import { describe, expect, it, vi } from "vitest";
import { applyOpenedFiles, initOpenedFiles, type OpenedFile, type OpenedFilesServices } from "../../src/shell/opened_files";

function fakeServices(batches: OpenedFile[][]) {
  const log: string[] = [];
  let arrived: (() => void) | undefined;
  const services: OpenedFilesServices = {
    take: vi.fn(async () => batches.shift() ?? []),
    onArrived: (handler) => {
      log.push("listen");
      arrived = handler;
    },
    addPaths: (paths) => void log.push(`add ${paths.join(",")}`),
    loadSettingsText: (text) => void log.push(`load ${text}`),
    loadFailed: (message) => void log.push(`failed ${message}`),
    pdfMissing: (message) => void log.push(`missing ${message}`),
  };
  return { services, log, arrive: () => arrived?.() };
}

describe("files opened from outside", () => {
  it("loads settings documents in order, then adds all PDFs at once", () => {
    const { services, log } = fakeServices([]);
    applyOpenedFiles(
      [
        { path: "/d/a.pdf", kind: "pdf" },
        { path: "/d/job.qrvx", kind: "settings", text: "{\"kind\":\"quarvel-settings\"}" },
        { path: "/d/B.PDF", kind: "pdf" },
        { path: "/d/bad.qrvx", kind: "settings", error: "Quarvel 설정 파일이 아닙니다 (kind=x)" },
      ],
      services,
    );
    expect(log).toEqual([
      "load {\"kind\":\"quarvel-settings\"}",
      "failed Quarvel 설정 파일이 아닙니다 (kind=x)",
      "add /d/a.pdf,/d/B.PDF",
    ]);
  });

  it("tells of PDFs that are not there instead of listing them", () => {
    const cases: { files: OpenedFile[]; log: string[] }[] = [
      {
        files: [
          { path: "/d/a.pdf", kind: "pdf" },
          { path: "/d/gone.pdf", kind: "pdf", error: "파일을 찾을 수 없습니다: /d/gone.pdf" },
          { path: "/d/b.pdf", kind: "pdf" },
        ],
        log: ["missing 파일을 찾을 수 없습니다: /d/gone.pdf", "add /d/a.pdf,/d/b.pdf"],
      },
      {
        files: [{ path: "/d/gone.pdf", kind: "pdf", error: "파일을 찾을 수 없습니다: /d/gone.pdf" }],
        log: ["missing 파일을 찾을 수 없습니다: /d/gone.pdf"],
      },
    ];
    for (const c of cases) {
      const { services, log } = fakeServices([]);
      applyOpenedFiles(c.files, services);
      expect(log).toEqual(c.log);
    }
  });

  it("listens before taking what already waits, and takes again when more arrive", async () => {
    const { services, log, arrive } = fakeServices([
      [{ path: "/d/a.pdf", kind: "pdf" }],
      [{ path: "/d/b.pdf", kind: "pdf" }],
    ]);
    await initOpenedFiles(services);
    expect(log).toEqual(["listen", "add /d/a.pdf"]);
    arrive();
    await vi.waitFor(() => expect(log).toEqual(["listen", "add /d/a.pdf", "add /d/b.pdf"]));
    arrive();  // nothing more waits: nothing is added
    await vi.waitFor(() => expect(services.take).toHaveBeenCalledTimes(3));
    expect(log).toHaveLength(3);
  });

  it("a failing take is reported to the console and later takes still work", async () => {
    const { services, log, arrive } = fakeServices([[{ path: "/d/b.pdf", kind: "pdf" }]]);
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const take = services.take as ReturnType<typeof vi.fn>;
    const real = take.getMockImplementation()!;
    take.mockImplementationOnce(async () => Promise.reject("창이 닫혔습니다"));
    await initOpenedFiles(services);
    expect(error).toHaveBeenCalled();
    take.mockImplementation(real);
    arrive();
    await vi.waitFor(() => expect(log).toEqual(["listen", "add /d/b.pdf"]));
  });
});
