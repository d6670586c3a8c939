// Settings documents and "전체 초기화": saving the window's working state
// through the backend's save dialog, applying a loaded document, and
// emptying files, pages and sets. Registers the commands "saveUISettings",
// "loadUISettings" and "clearAll".

import { registerAction } from "../actions";
import { errorText } from "../backend";
import type { PaperDefaults } from "../model/records";
import type { PrintSide } from "../model/types";
import type { AppConfig } from "../output/app_config";
import type { OutputFieldValues } from "../output/cover_request";
import type { SetsState } from "../sets/state";
import { showToast } from "../toast";
import {
  buildSettingsDocument,
  isForeignDocument,
  readSetsList,
  readUiObject,
  referencedFiles,
} from "./settings_document";

/** What settings documents reach: the backend, the sets, the file list and the output settings. */
interface SettingsServices {
  call<T = unknown>(name: string, ...args: unknown[]): Promise<T>;
  sets: {
    readonly state: SetsState;
    draw(keepScroll?: boolean): void;
    /** Shows and stores toolbar defaults without re-basing the sets. */
    setDefaults(defaults: PaperDefaults): void;
  };
  pages: {
    /** Appends the paths not yet listed; loads the first file when none is current. */
    appendFiles(paths: readonly string[], toast?: boolean): void;
    /** Empties files, pages, the selection and the pictures. */
    clear(): void;
  };
  output: {
    fieldValues(): OutputFieldValues;
    setFieldValues(values: Partial<OutputFieldValues>): void;
    heldConfig(): AppConfig | null;
    setHeldConfig(config: AppConfig): void;
    saveConfig(): void;
  };
  /** The moment written as "savedAt". */
  now?: () => Date;
}

export interface SettingsDocuments {
  save(): Promise<void>;
  load(): Promise<void>;
  /** Applies a document's text as load() does after its dialog (a document opened from outside). */
  loadText(text: string): void;
  clearAll(): void;
}

export function initSettingsDocuments(services: SettingsServices): SettingsDocuments {
  const { sets, pages, output } = services;
  // The print side of older documents: kept and written back, shown nowhere.
  let legacyPrintSide: PrintSide = "double";

  async function save(): Promise<void> {
    const doc = buildSettingsDocument(
      {
        fields: output.fieldValues(),
        defaultThickness: sets.state.defaultThickness,
        legacyPrintSide,
        heldConfig: output.heldConfig(),
        defaults: sets.state.defaults,
        selected: sets.state.selected,
        sets: sets.state.sets,
      },
      services.now?.() ?? new Date(),
    );
    try {
      const path = await services.call<string>("SaveUISettingsJSON", JSON.stringify(doc));
      if (path) showToast(`설정을 저장했습니다: ${path}`, "success");
    } catch (err) {
      showToast(`설정 저장 실패: ${errorText(err)}`, "error");
    }
  }

  /** Puts a loaded document into the window; what was applied before a failure stays. */
  function apply(doc: Record<string, unknown>): void {
    const ui = readUiObject(doc.ui);
    output.setFieldValues(ui.fields);
    sets.state.defaultThickness = ui.defaultThickness;
    legacyPrintSide = ui.legacyPrintSide;
    if (Object.keys(ui.cropMarks).length) output.setHeldConfig({ ...(output.heldConfig() ?? {}), ...ui.cropMarks });
    if (ui.defaults.paperKey !== undefined || ui.defaults.printSide !== undefined) {
      sets.setDefaults({ ...sets.state.defaults, ...ui.defaults });
    }

    const seed = { ...sets.state.defaults, defaultThickness: sets.state.defaultThickness };
    const loaded = readSetsList(doc.sets, ui.selectedSetIdx, seed);
    sets.state.sets = loaded.sets;
    sets.state.selected = loaded.selected;

    pages.appendFiles(referencedFiles(loaded.sets), false);
    output.saveConfig();
    sets.draw();
  }

  /** Parses and applies a document's text; throws what the load reports. */
  function applyText(text: string): void {
    const doc: unknown = JSON.parse(text);
    if (isForeignDocument(doc)) {
      showToast("Quarvel 설정 파일이 아닙니다", "error");
      return;
    }
    const record = typeof doc === "object" && doc !== null && !Array.isArray(doc) ? (doc as Record<string, unknown>) : {};
    apply(record);
    const count = Array.isArray(record.sets) ? record.sets.length : 0;
    showToast(`설정을 불러왔습니다${count ? ` · 세트 ${count}개` : ""}`, "success");
  }

  async function load(): Promise<void> {
    try {
      const text = await services.call<string>("LoadUISettingsJSON");
      if (!text) return;
      applyText(text);
    } catch (err) {
      showToast(`설정 불러오기 실패: ${errorText(err)}`, "error");
    }
  }

  function loadText(text: string): void {
    try {
      applyText(text);
    } catch (err) {
      showToast(`설정 불러오기 실패: ${errorText(err)}`, "error");
    }
  }

  /** "전체 초기화": output settings, toolbar defaults, default thickness and configuration stay. */
  function clearAll(): void {
    pages.clear();
    sets.state.sets = [];
    sets.state.selected = 0;
    sets.draw();
  }

  registerAction("saveUISettings", save);
  registerAction("loadUISettings", load);
  registerAction("clearAll", clearAll);
  return { save, load, loadText, clearAll };
}
