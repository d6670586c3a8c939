// Card 1: the rows of the source-file list.

import type { PagesState } from "./state";
import { samePath } from "../model/page_identity";

const ROW_HINT = "클릭: 이 파일만 표시 · Shift+클릭: 기존 목록에 추가";

interface FileListHandlers {
  choose(index: number, append: boolean): void;
  remove(index: number): void;
}

export function renderFileList(list: HTMLElement, state: PagesState, on: FileListHandlers): void {
  list.textContent = "";
  if (state.files.length === 0) {
    list.appendChild(hint("여기로 PDF 파일을 드롭하세요", "PDF 드롭 또는 ＋"));
    return;
  }
  state.files.forEach((file, i) => {
    const row = document.createElement("div");
    row.className = "file-row";
    row.dataset.index = String(i);
    row.title = `${file.filePath}\n${ROW_HINT}`;
    const name = document.createElement("span");
    name.className = "file-name";
    name.textContent = file.name;
    const remove = document.createElement("button");
    remove.type = "button";
    remove.className = "file-remove";
    remove.textContent = "－";
    remove.title = `${file.name} 목록에서 제거`;
    remove.setAttribute("aria-label", remove.title);
    remove.addEventListener("click", (e) => {
      e.stopPropagation();
      on.remove(i);
    });
    row.addEventListener("click", (e) => on.choose(i, e.shiftKey));
    row.append(name, remove);
    list.appendChild(row);
  });
  renderFileMarks(list, state);
}

/** Highlights the current file and marks files that have pages in the page list. */
export function renderFileMarks(list: HTMLElement, state: PagesState): void {
  list.querySelectorAll<HTMLElement>(".file-row").forEach((row) => {
    const i = Number(row.dataset.index);
    const file = state.files[i];
    const current = i === state.current;
    row.classList.toggle("current", current);
    row.classList.toggle(
      "has-pages",
      !current && !!file && state.pages.some((p) => samePath(p.filePath, file.filePath)),
    );
  });
}

export function hint(main: string, sub: string): HTMLElement {
  const box = document.createElement("div");
  box.className = "list-hint";
  const a = document.createElement("div");
  a.textContent = main;
  const b = document.createElement("div");
  b.className = "list-hint-sub";
  b.textContent = sub;
  box.append(a, b);
  return box;
}
