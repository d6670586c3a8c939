// Cards 1 and 2: adding, choosing and removing source files, loading their
// pages, and the page grid. The cover sets are reached through the services
// main.ts hands in, so this area does not depend on them.

import { registerAction } from "../actions";
import { fileNameOf, pageKey, samePath } from "../model/page_identity";
import type { PageRef } from "../model/types";
import { showToast } from "../toast";
import { forgetFileVersion, forgetFileVersions, noteFileVersion } from "./file_versions";
import { renderFileList, renderFileMarks } from "./file_list_view";
import { PageGrid } from "./page_grid";
import { renderCache } from "./render_cache";
import { withoutSelected } from "./selection";
import { createPagesState, selectedPages, type PagesState } from "./state";

interface PagesElements {
  fileList: HTMLElement;
  pageList: HTMLElement;
  btnAddFile: HTMLButtonElement;
}

/** What this area calls: the backend and the cover sets. */
export interface PagesServices {
  call<T = unknown>(name: string, ...args: unknown[]): Promise<T>;
  /** Hands a file dropped into a browser to the host; resolves with the path it is kept under. */
  upload(file: File): Promise<string>;
  /** Empties every slot holding a page of the file; returns how many. */
  clearFileFromSets(path: string): number;
  /** Redraws the sets. */
  drawSets(): void;
  /** Places a double-clicked page into the first empty slot. */
  placePage(page: PageRef): void;
}

export interface PagesArea {
  readonly state: PagesState;
  /** Draws the file list and the page list. */
  render(): void;
  addFilesByDialog(): Promise<void>;
  /** Files dropped on the window: only PDFs are taken. */
  addDroppedPaths(paths: readonly string[]): void;
  /** Files dropped into the page of a browser: PDFs are uploaded and then added like chosen files. */
  addDroppedFiles(files: readonly File[]): Promise<void>;
  /** Appends the paths not yet listed; with toast, says how many were handed in. */
  appendFiles(paths: readonly string[], toast?: boolean): void;
  chooseFile(index: number, append: boolean): void;
  /** Loads a file's pages into the page list; a newer load or removal wins. Resolves true when applied. */
  loadPages(index: number, append: boolean): Promise<boolean>;
  removeFile(index: number): void;
  removeSelectedPages(): void;
  selectedPages(): PageRef[];
  clearSelection(): void;
  /** Empties files, pages and pictures ("전체 초기화"). */
  clear(): void;
}

/** Only files whose name ends in ".pdf", in any letter case, are taken. */
function isPdfName(name: string): boolean {
  return name.toLowerCase().endsWith(".pdf");
}

/** Pages of a GetPageInfo answer; a page without a path gets the file's. */
function pagesOfAnswer(infos: unknown, filePath: string): PageRef[] {
  return (Array.isArray(infos) ? (infos as PageRef[]) : []).map((p) => ({
    pageNo: p.pageNo,
    filePath: p.filePath || filePath,
    widthMM: p.widthMM,
    heightMM: p.heightMM,
    rotate: p.rotate ?? 0,
    label: p.label ?? "",
  }));
}

/** The backend's reasons why pages of an answer cannot go on a cover. */
function problemsOfAnswer(infos: unknown): string[] {
  if (!Array.isArray(infos)) return [];
  const out: string[] = [];
  for (const p of infos as { pageNo?: unknown; problem?: unknown }[]) {
    if (p && typeof p.problem === "string" && p.problem !== "") out.push(`${String(p.pageNo)}쪽: ${p.problem}`);
  }
  return out;
}

/** The file version GetPageInfo gives with its pages ("" when it gave none). */
function versionOfAnswer(infos: unknown): string {
  const first: unknown = Array.isArray(infos) ? infos[0] : undefined;
  const v = first && typeof first === "object" ? (first as { fileVersion?: unknown }).fileVersion : undefined;
  return typeof v === "string" ? v : "";
}

export function initPagesArea(el: PagesElements, services: PagesServices): PagesArea {
  const state = createPagesState();
  const fileHandlers = {
    choose: (i: number, append: boolean) => chooseFile(i, append),
    remove: (i: number) => removeFile(i),
  };
  const grid = new PageGrid(el.pageList, state, {
    selectionChanged: () => undefined,
    placePage: (p) => services.placePage(p),
  });

  const renderFiles = () => renderFileList(el.fileList, state, fileHandlers);
  const renderMarks = () => renderFileMarks(el.fileList, state);
  const renderPages = () => grid.render();

  async function addFilesByDialog(): Promise<void> {
    let paths: string[] | null;
    try {
      paths = await services.call<string[] | null>("SelectPdfFiles");
    } catch {
      return;
    }
    if (Array.isArray(paths) && paths.length) appendFiles(paths);
  }

  function addDroppedPaths(paths: readonly string[]): void {
    const pdfs = paths.filter((p) => typeof p === "string" && isPdfName(p));
    if (pdfs.length) appendFiles(pdfs);
  }

  async function addDroppedFiles(files: readonly File[]): Promise<void> {
    const pdfs = files.filter((f) => isPdfName(f.name));
    const paths: string[] = [];
    for (const file of pdfs) {
      try {
        paths.push(await services.upload(file));
      } catch (err) {
        showToast(`${file.name} 파일을 올리지 못했습니다: ${String(err)}`, "error");
      }
    }
    if (paths.length) appendFiles(paths);
  }

  function appendFiles(paths: readonly string[], toast = true): void {
    for (const p of paths) {
      if (!state.files.some((f) => f.filePath === p)) state.files.push({ filePath: p, name: fileNameOf(p) });
    }
    renderFiles();
    if (state.files.length && state.current < 0) {
      state.current = 0;
      renderMarks();
      void loadPages(0, false);
    }
    if (toast) showToast(`${paths.length}개 파일 추가됨`, "success");
  }

  function chooseFile(index: number, append: boolean): void {
    if (!state.files[index]) return;
    state.current = index;
    renderMarks();
    void loadPages(index, append);
  }

  /** Appends the pages not yet listed (by identity key) and says what happened. */
  function appendPages(name: string, pages: PageRef[]): void {
    const known = new Set(state.pages.map(pageKey));
    const fresh = pages.filter((p) => !known.has(pageKey(p)));
    if (!fresh.length) {
      showToast(`${name} 페이지는 이미 목록에 있습니다.`, "info");
      return;
    }
    state.pages.push(...fresh);
    showToast(`${name} ${fresh.length}페이지를 목록에 추가했습니다.`, "success");
  }

  async function loadPages(index: number, append: boolean): Promise<boolean> {
    const file = state.files[index];
    if (!file) return false;
    const generation = ++state.generation;
    let infos: unknown;
    try {
      infos = await services.call("GetPageInfo", file.filePath);
    } catch (err) {
      if (generation === state.generation) showToast(`페이지 읽기 실패: ${String(err)}`, "error");
      return false;
    }
    if (generation !== state.generation) return false;
    const pages = pagesOfAnswer(infos, file.filePath);
    const problems = problemsOfAnswer(infos);
    if (problems.length > 0) {
      const more = problems.length > 1 ? ` (외 ${problems.length - 1}쪽)` : "";
      showToast(`${file.name} ${problems[0]}${more}`, "error");
    }
    // Saved again since it was last read: its kept pictures show the old pages.
    const changed = noteFileVersion(file.filePath, versionOfAnswer(infos));
    if (changed) renderCache.removeFile(file.filePath);
    if (append) {
      const before = state.pages.length;
      appendPages(file.name, pages);
      if (state.pages.length === before) {
        renderMarks();
        if (changed) services.drawSets();
        return true;
      }
    } else {
      state.pages = pages;
      state.selection = [];
    }
    renderPages();
    renderMarks();
    if (changed) services.drawSets();
    return true;
  }

  function removeFile(index: number): void {
    const file = state.files[index];
    if (!file) return;
    const cleared = services.clearFileFromSets(file.filePath);
    state.files.splice(index, 1);
    renderCache.removeFile(file.filePath);
    forgetFileVersion(file.filePath);
    if (!state.files.length) state.current = -1;
    else if (index === state.current) state.current = Math.min(index, state.files.length - 1);
    else if (index < state.current) state.current--;
    state.pages = state.pages.filter((p) => !samePath(p.filePath, file.filePath));
    state.selection = [];
    renderFiles();
    services.drawSets();
    if (!state.pages.length && state.current >= 0) {
      void loadPages(state.current, false);
    } else {
      state.generation++;
      renderPages();
      renderMarks();
    }
    showToast(
      `${file.name} 파일을 목록에서 제거했습니다` + (cleared ? ` · 표지 미리보기 ${cleared}개 슬롯 정리` : ""),
      "success",
    );
  }

  function removeSelectedPages(): void {
    if (!state.selection.length) return;
    state.pages = withoutSelected(state.pages, state.selection);
    state.selection = [];
    renderPages();
    renderMarks();
  }

  function clearSelection(): void {
    state.selection = [];
    grid.renderSelection();
  }

  function clear(): void {
    Object.assign(state, { files: [], pages: [], selection: [], current: -1, generation: state.generation + 1 });
    renderCache.clear();
    forgetFileVersions();
    renderFiles();
    renderPages();
  }

  el.btnAddFile.addEventListener("click", () => void addFilesByDialog());
  registerAction("openPdf", addFilesByDialog);
  registerAction("removeCurrentFile", () => {
    if (state.current >= 0) removeFile(state.current);
  });
  registerAction("removeSelectedPages", removeSelectedPages);

  return {
    state,
    render: () => {
      renderFiles();
      renderPages();
    },
    addFilesByDialog,
    addDroppedPaths,
    addDroppedFiles,
    appendFiles,
    chooseFile,
    loadPages,
    removeFile,
    removeSelectedPages,
    selectedPages: () => selectedPages(state),
    clearSelection,
    clear,
  };
}
