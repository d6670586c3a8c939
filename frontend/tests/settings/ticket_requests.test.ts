// The requests the window builds from loaded settings documents, read from
// the table that the hot folder's C++ reader is held to as well: both must
// make the same cover from one document.
import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { describe, expect, it } from "vitest";
import { controlsFromConfig, type AppConfig, type ConfigControls } from "../../src/output/app_config";
import { defaultCaseTexts } from "../../src/output/case_fields";
import { buildCoverRequest, type OutputFieldValues } from "../../src/output/cover_request";
import { defaultFieldValues } from "../../src/output/output_defaults";
import { freshSet } from "../../src/model/records";
import { readSetsList, readUiObject } from "../../src/settings/settings_document";
import type { FrontText } from "../../src/model/types";

interface TicketCase {
  name: string;
  folder: string;
  config: AppConfig;
  document: Record<string, unknown>;
  request: Record<string, unknown>;
  /** Front texts by "PATH#PAGE", as reading the pages gives them. */
  frontTexts?: Record<string, FrontText>;
}

const table = JSON.parse(
  readFileSync(resolve(__dirname, "../../../tests/data/watch_ticket_requests.json"), "utf8"),
) as { cases: TicketCase[] };

/** The document as the window holds it: its files found where a relative path leads. */
function withFolder(doc: Record<string, unknown>, folder: string): Record<string, unknown> {
  const copy = structuredClone(doc);
  if (!Array.isArray(copy.sets)) return copy;
  for (const entry of copy.sets as Record<string, unknown>[]) {
    for (const slot of ["front", "spine", "back"]) {
      const page = entry?.[slot] as { filePath?: unknown } | null | undefined;
      const path = page?.filePath;
      if (typeof path === "string" && path !== "" && path !== "None" && !path.startsWith("/")) {
        page!.filePath = `${folder}/${path}`;
      }
    }
  }
  return copy;
}

/** Loads the document into a window started with the configuration, then makes the request. */
async function requestOf(c: TicketCase) {
  const start = defaultFieldValues();
  // The controls as the window starts them, before the configuration is put in.
  const controls: ConfigControls = {
    ...start,
    upload: false,
    uploadPerSet: false,
    pdfx: start.pdfx === true,
    coverForm: start.coverForm ?? "plain",
    flapFront: start.flapFront ?? "",
    flapBack: start.flapBack ?? "",
    caseTexts: { ...defaultCaseTexts(), ...start.caseTexts },
  };
  let fields: OutputFieldValues = { ...start, ...controlsFromConfig(c.config, controls) };
  const doc = withFolder(c.document, c.folder);
  const ui = readUiObject(doc.ui);
  fields = { ...fields, ...ui.fields };
  const held = { ...c.config, ...ui.cropMarks };
  const defaults = { paperKey: "80", printSide: "double" as const, ...ui.defaults };
  const seed = { ...defaults, defaultThickness: ui.defaultThickness };
  const { sets } = readSetsList(doc.sets, ui.selectedSetIdx, seed);
  return buildCoverRequest({
    sets,
    fields,
    config: held,
    freshSet: () => freshSet(seed),
    readFrontText: async (set) => c.frontTexts?.[`${set.front?.filePath}#${set.front?.pageNo || 1}`] ?? null,
  });
}

describe("settings documents as cover requests (shared with the hot folder)", () => {
  it("has cases", () => {
    expect(table.cases.length).toBeGreaterThan(2);
  });
  for (const c of table.cases) {
    it(c.name, async () => {
      expect(await requestOf(c)).toEqual(c.request);
    });
  }
});
