// Cards 1 and 2: adding, choosing and removing source files, loading their
// pages, and the page grid. The cover sets are reached through the hooks the
// sets area installs, so this area does not depend on it.

import { call, onFilesDropped } from "../backend";
import { registerAction } from "../actions";
import { showToast } from "../toast";
import type { PageRef } from "../sets/types";
import { renderFileList, renderFileMarks } from "./file_list_view";
import { PageGrid } from "./page_grid";
import { fileNameOf, pageKey, samePath } from "./page_ref";
import { forgetAllDocuments, forgetDocument, prewarmPdfWorkers } from "./pdf_service";
import { renderCache } from "./render_cache";
import { withoutSelected } from "./selection";
import { pagesState as state } from "./state";

export interface PagesElements {
  fileList: HTMLElement;
  pageList: HTMLElement;
  btnAddFile: HTMLButtonElement;
}

/** What this area needs from the cover sets. */
export interface SetsHooks {
  /** Empties every slot holding a page of the file; returns how many. */
  clearFile(path: string): number;
  /** Redraws the sets. */
  drawSets(): void;
  /** Places a double-clicked page into the first empty slot. */
  placePage(page: PageRef): void;
}

let els: PagesElements | null = null;
let grid: PageGrid | null = null;
let hooks: SetsHooks = { clearFile: () => 0, drawSets: () => undefined, placePage: () => undefined };

export function setSetsHooks(h: SetsHooks): void {
  hooks = h;
}

const fileHandlers = {
  choose: (i: number, append: boolean) => chooseFile(i, append),
  remove: (i: number) => removeFile(i),
};

export function renderFiles(): void {
  if (els) renderFileList(els.fileList, state, fileHandlers);
}

export function renderMarks(): void {
  if (els) renderFileMarks(els.fileList, state);
}

export function renderPages(): void {
  grid?.render();
}

/** Adds files chosen in the backend's file dialog; cancel or failure adds nothing. */
export async function addFilesByDialog(): Promise<void> {
  let paths: string[] | null;
  try {
    paths = await call<string[] | null>("SelectPdfFiles");
  } catch {
    return;
  }
  if (Array.isArray(paths) && paths.length) appendFiles(paths);
}

/** Files dropped on the window: only PDFs are taken. */
export function addDroppedPaths(paths: readonly string[]): void {
  const pdfs = paths.filter((p) => typeof p === "string" && p.toLowerCase().endsWith(".pdf"));
  if (pdfs.length) appendFiles(pdfs);
}

/**
 * Appends the paths not yet listed; the first file becomes current when none
 * is. With toast, reports how many paths were handed in (duplicates counted).
 */
export function appendFiles(paths: readonly string[], toast = true): void {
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

/** A click on a file row: it becomes current and its pages are shown or appended. */
export function chooseFile(index: number, append: boolean): void {
  if (!state.files[index]) return;
  state.current = index;
  renderMarks();
  void loadPages(index, append);
}

/** Loads a file's pages into the page list; a newer load or removal wins. Resolves true when applied. */
export async function loadPages(index: number, append: boolean): Promise<boolean> {
  const file = state.files[index];
  if (!file) return false;
  const generation = ++state.generation;
  let infos: PageRef[];
  try {
    infos = await call<PageRef[]>("GetPageInfo", file.filePath);
  } catch (err) {
    if (generation === state.generation) showToast(`페이지 읽기 실패: ${String(err)}`, "error");
    return false;
  }
  if (generation !== state.generation) return false;
  const pages = (Array.isArray(infos) ? infos : []).map((p) => ({
    pageNo: p.pageNo,
    filePath: p.filePath || file.filePath,
    widthMM: p.widthMM,
    heightMM: p.heightMM,
    rotate: p.rotate ?? 0,
    label: p.label ?? "",
  }));
  if (append) {
    const known = new Set(state.pages.map(pageKey));
    const fresh = pages.filter((p) => !known.has(pageKey(p)));
    if (!fresh.length) {
      showToast(`${file.name} 페이지는 이미 목록에 있습니다.`, "info");
      renderMarks();
      return true;
    }
    state.pages.push(...fresh);
    showToast(`${file.name} ${fresh.length}페이지를 목록에 추가했습니다.`, "success");
  } else {
    state.pages = pages;
    state.selection = [];
  }
  renderPages();
  renderMarks();
  return true;
}

/** Removes a file, its pages, its pictures and its pages in the cover sets. */
export function removeFile(index: number): void {
  const file = state.files[index];
  if (!file) return;
  const cleared = hooks.clearFile(file.filePath);
  state.files.splice(index, 1);
  renderCache.removeFile(file.filePath);
  forgetDocument(file.filePath);
  if (!state.files.length) state.current = -1;
  else if (index === state.current) state.current = Math.min(index, state.files.length - 1);
  else if (index < state.current) state.current--;
  state.pages = state.pages.filter((p) => !samePath(p.filePath, file.filePath));
  state.selection = [];
  renderFiles();
  hooks.drawSets();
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

export function removeCurrentFile(): void {
  if (state.current >= 0) removeFile(state.current);
}

/** Delete on the page grid: the selected pages leave the list (files stay). */
export function removeSelectedPages(): void {
  if (!state.selection.length) return;
  state.pages = withoutSelected(state.pages, state.selection);
  state.selection = [];
  renderPages();
  renderMarks();
}

export function clearPageSelection(): void {
  state.selection = [];
  grid?.renderSelection();
}

/** Empties files, pages and pictures ("전체 초기화"). */
export function clearPagesArea(): void {
  state.files = [];
  state.pages = [];
  state.selection = [];
  state.current = -1;
  state.generation++;
  renderCache.clear();
  forgetAllDocuments();
  renderFiles();
  renderPages();
}

export function initPagesArea(elements: PagesElements): void {
  els = elements;
  grid = new PageGrid(elements.pageList, state, {
    selectionChanged: () => undefined,
    placePage: (p) => hooks.placePage(p),
  });
  elements.btnAddFile.addEventListener("click", () => void addFilesByDialog());
  registerAction("openPdf", addFilesByDialog);
  registerAction("removeCurrentFile", removeCurrentFile);
  registerAction("removeSelectedPages", removeSelectedPages);
  prewarmPdfWorkers();
}

/** Operating-system file drops onto the window (start-up step 3). */
export function listenForFileDrops(): void {
  onFilesDropped((drop) => addDroppedPaths(Array.isArray(drop?.paths) ? drop.paths : []));
}
