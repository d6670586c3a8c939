// Settings documents and "전체 초기화": saving the window's working state
// through the backend's save dialog, applying a loaded document, and
// emptying files, pages and sets; the work kept between runs coming back.
// Emptying and loading over sets that no document holds ask first. Registers
// the commands "saveUISettings", "loadUISettings", "clearAll" and "newWork".

import { registerAction } from "../actions";
import { errorText } from "../backend";
import type { PaperDefaults } from "../model/records";
import type { PrintSide } from "../model/types";
import type { Paper } from "../model/paper";
import type { SpineAllowances } from "../model/set_spine";
import type { AppConfig } from "../output/app_config";
import type { OutputFieldValues } from "../output/cover_request";
import type { SetsState } from "../sets/state";
import { askQuestion, type QuestionWords } from "../shell/dialogs";
import { showToast } from "../toast";
import { addVisitingPapers, libraryPapers, papers } from "../model/paper";
import { jobSpineAllowances } from "../model/set_spine";
import { reconcileStocks, remapDocumentKeys } from "./document_stocks";
import {
  buildSettingsDocument,
  isForeignDocument,
  readSetsList,
  readUiObject,
  referencedFiles,
} from "./settings_document";
import { isEmptyWork, workSnapshot } from "./work_keeper";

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
  /** Asks a yes/no question; resolves true for yes (the page's question dialog unless given). */
  ask?: (text: string, words: QuestionWords) => Promise<boolean>;
  /** Keeps the work now (after "새 작업", which the user means at once). */
  keepWork?: () => void;
  /** Makes the job's spine allowances those of a loaded document. */
  setJobAllowances?(a: SpineAllowances): void;
  /** Offers to add a document's stocks that the library lacks; resolves when answered. */
  offerStocks?(stocks: readonly Paper[]): Promise<void>;
}

const UNSAVED = "저장하지 않은 세트가 있습니다.\n";
const CLEAR_QUESTION: [string, QuestionWords] = [
  `${UNSAVED}전체 초기화하면 지금 세트와 원고 파일 목록이 지워집니다. 계속할까요?`,
  { title: "전체 초기화", yes: "초기화", no: "취소", focus: "no" },
];
const NEW_WORK_QUESTION: [string, QuestionWords] = [
  `${UNSAVED}새 작업을 시작하면 지금 세트와 원고 파일 목록이 지워집니다. 계속할까요?`,
  { title: "새 작업", yes: "새 작업", no: "취소", focus: "no" },
];
const LOAD_QUESTION: [string, QuestionWords] = [
  `${UNSAVED}설정 파일을 불러오면 지금 세트가 그 파일의 세트로 바뀝니다. 계속할까요?`,
  { title: "설정 불러오기", yes: "불러오기", no: "취소", focus: "no" },
];

export interface SettingsDocuments {
  save(): Promise<void>;
  load(): void | Promise<void>;
  /** Applies a document's text as load() does after its dialog (a document opened from outside). */
  loadText(text: string): void;
  /** Puts back the work the last run kept, and says so. */
  restore(doc: Record<string, unknown>): void;
  /** The window's work now, as a settings document. */
  document(): object;
  clearAll(): void | Promise<void>;
}

export function initSettingsDocuments(services: SettingsServices): SettingsDocuments {
  const { sets, pages, output } = services;
  const ask = services.ask ?? askQuestion;
  // The print side of older documents: kept and written back, shown nowhere.
  let legacyPrintSide: PrintSide = "double";

  // The work as the last saved or loaded document held it; null before any.
  let documentSnapshot: string | null = null;

  function document(): ReturnType<typeof buildSettingsDocument> {
    return buildSettingsDocument(
      {
        fields: output.fieldValues(),
        defaultThickness: sets.state.defaultThickness,
        legacyPrintSide,
        heldConfig: output.heldConfig(),
        defaults: sets.state.defaults,
        selected: sets.state.selected,
        sets: sets.state.sets,
        spineAllowances: jobSpineAllowances(),
      },
      services.now?.() ?? new Date(),
    );
  }

  /** Sets that would be lost: work that no saved or loaded document holds as it is now. */
  function unsaved(): boolean {
    const doc = document();
    return !isEmptyWork(doc) && workSnapshot(doc) !== documentSnapshot;
  }

  /** Runs `then` at once when nothing would be lost, else when the user says so. */
  function unlessLost([text, words]: [string, QuestionWords], then: () => void | Promise<void>): void | Promise<void> {
    if (!unsaved()) return then();
    return ask(text, words).then((yes) => (yes ? then() : undefined));
  }

  async function save(): Promise<void> {
    const doc = document();
    try {
      const path = await services.call<string>("SaveUISettingsJSON", JSON.stringify(doc));
      if (path) documentSnapshot = workSnapshot(doc);
      if (path) showToast(`설정을 저장했습니다: ${path}`, "success");
    } catch (err) {
      showToast(`설정 저장 실패: ${errorText(err)}`, "error");
    }
  }

  /** Puts a loaded document into the window; what was applied before a failure stays. */
  function apply(original: Record<string, unknown>): void {
    // The document's stocks first: its keys read as this library's, and a
    // stock the library lacks resolves its sets with the document's
    // micrometres for this run, then is offered for adding.
    const ui0 = original.ui;
    const { keyMap, unknown } = reconcileStocks(
      typeof ui0 === "object" && ui0 !== null ? (ui0 as Record<string, unknown>).paperStocks : undefined,
      papers(),
    );
    const doc = remapDocumentKeys(original, keyMap);
    if (unknown.length) addVisitingPapers(unknown);
    const ui = readUiObject(doc.ui);
    services.setJobAllowances?.(ui.spineAllowances);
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
    const stillUnknown = unknown.filter((p) => !libraryPapers().some((l) => l.key === p.key));
    if (stillUnknown.length) void services.offerStocks?.(stillUnknown);
  }

  function restore(doc: Record<string, unknown>): void {
    apply(doc);
    showToast("이전 작업을 불러왔습니다", "success");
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
    documentSnapshot = workSnapshot(document());
    const count = Array.isArray(record.sets) ? record.sets.length : 0;
    showToast(`설정을 불러왔습니다${count ? ` · 세트 ${count}개` : ""}`, "success");
  }

  function load(): void | Promise<void> {
    return unlessLost(LOAD_QUESTION, loadByDialog);
  }

  async function loadByDialog(): Promise<void> {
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

  /** Files, pages and sets emptied; output settings, toolbar defaults, default thickness and configuration stay. */
  function empty(): void {
    pages.clear();
    sets.state.sets = [];
    sets.state.selected = 0;
    sets.draw();
  }

  /** "전체 초기화". */
  function clearAll(): void | Promise<void> {
    return unlessLost(CLEAR_QUESTION, empty);
  }

  /** "새 작업": starts empty, and the empty work is kept at once. */
  function newWork(): void | Promise<void> {
    return unlessLost(NEW_WORK_QUESTION, () => {
      empty();
      services.keepWork?.();
    });
  }

  registerAction("saveUISettings", save);
  registerAction("loadUISettings", load);
  registerAction("clearAll", clearAll);
  registerAction("newWork", newWork);
  return { save, load, loadText, restore, document, clearAll };
}
