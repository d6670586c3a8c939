import { describe, expect, it, vi } from "vitest";
import type { CoverParams } from "../../src/output/cover_request";
import { noteFileVersion } from "../../src/pages/file_versions";
import { SheetRequests } from "../../src/preview/sheet_requests";
import { setRecord } from "../support/fixtures";

const answer = (path: string) => ({ path, layout: { sheet: { widthMM: 442, heightMM: 309 }, panels: [] } });

function requests() {
  const call = vi.fn(async (_name: string, request: CoverParams) => answer(`/sheets/${request.thicknesses[0]}.pdf`));
  const sheets = new SheetRequests(call as never, async (set) => ({
    coverPages: [{ pageNo: 1, pageLabel: "00001", widthMM: 210, heightMM: 297, rotate: 0, filePath: "/src/a.pdf" }],
    thicknesses: [set.thickness],
  }) as unknown as CoverParams);
  return { call, sheets };
}

describe("asking for the sheets of sets", () => {
  it("asks the backend once per distinct request", async () => {
    const { call, sheets } = requests();
    const set = setRecord({ thickness: 10 });
    expect((await sheets.sheet(set)).path).toBe("/sheets/10.pdf");
    expect((await sheets.sheet(setRecord({ thickness: 10 }))).path).toBe("/sheets/10.pdf");
    expect(call).toHaveBeenCalledTimes(1);
    expect(call).toHaveBeenCalledWith("MakeSetSheet", expect.anything(), 0);
    set.thickness = 12;
    expect((await sheets.sheet(set)).path).toBe("/sheets/12.pdf");
    expect(call).toHaveBeenCalledTimes(2);
  });

  it("asks again when a source was read in another version, or after a failure", async () => {
    const { call, sheets } = requests();
    await sheets.sheet(setRecord({ thickness: 5 }));
    noteFileVersion("/src/a.pdf", "1:2:3:4");
    await sheets.sheet(setRecord({ thickness: 5 }));
    expect(call).toHaveBeenCalledTimes(2);

    call.mockRejectedValueOnce(new Error("세트 1가 없습니다"));
    await expect(sheets.sheet(setRecord({ thickness: 6 }))).rejects.toThrow("세트 1가 없습니다");
    await sheets.sheet(setRecord({ thickness: 6 }));
    expect(call).toHaveBeenCalledTimes(4);
  });

  it("an answer that is not a sheet is an error", async () => {
    const { call, sheets } = requests();
    call.mockResolvedValueOnce({ path: "" } as never);
    await expect(sheets.sheet(setRecord({ thickness: 7 }))).rejects.toThrow("표지 미리보기 응답을 읽을 수 없습니다");
  });
});
