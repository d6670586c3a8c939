// The update check: silent once after start-up, with feedback from the menu
// and F5; a pulsing button at the right end of the menu bar offers a newer
// version. Installing is always asked first, runs one download at a time
// with its progress on the button (disabled meanwhile), and then hands over
// to the backend's installer.

import { errorText } from "../backend";
import { showToast } from "../toast";
import type { QuestionWords } from "../shell/dialogs";

export interface UpdateCheckResult {
  success: boolean;
  needsUpdate: boolean;
  latestVersion: string;
  message: string;
}

/** The payload of the backend's "update:progress": bytes so far of total (0: unknown). */
interface UpdateProgress {
  bytes: number;
  total: number;
}

const UPDATE_WORDS: QuestionWords = { title: "업데이트", yes: "업데이트", no: "취소", focus: "yes" };

const UPDATE_PROGRESS_EVENT = "update:progress";

interface UpdateServices {
  call<T = unknown>(name: string, ...args: unknown[]): Promise<T>;
  on(event: string, handler: (payload: unknown) => void): () => void;
  /** The page's own question; true when the user chose to update. */
  confirm(text: string, words: QuestionWords): Promise<boolean>;
}

export interface UpdateElements {
  menubar: HTMLElement;
  /** The area at the right end of the menu bar; may be missing. */
  menubarRight: HTMLElement | null;
}

interface Updates {
  silentCheck(): Promise<void>;
  checkWithFeedback(): Promise<void>;
  /** Asks, then downloads and starts; nothing while a question or a download is under way. */
  offerUpdate(version: string): Promise<void>;
}

function updateButtonLabel(version: string): string {
  return `⬆ v${version} 업데이트`;
}

function updateQuestion(version: string): string {
  return `새 버전 ${version}이 있습니다.\n업데이트하시겠습니까?`;
}

const KB = 1024;
const MB = 1024 * KB;
const size = (bytes: number) => (bytes < MB ? `${Math.round(bytes / KB)} KB` : `${(bytes / MB).toFixed(1)} MB`);

/** The button's label during a download, and the share done (0..1, null when unknown). */
export function progressLabel(p: UpdateProgress): { text: string; share: number | null } {
  if (p.total > 0) {
    const share = Math.min(1, Math.max(0, p.bytes / p.total));
    return { text: `다운로드 중 ${Math.floor(share * 100)}% (${size(p.bytes)} / ${size(p.total)})`, share };
  }
  return { text: `다운로드 중 ${size(p.bytes)}`, share: null };
}

function readProgress(payload: unknown): UpdateProgress | null {
  if (typeof payload !== "object" || payload === null) return null;
  const { bytes, total } = payload as Record<string, unknown>;
  if (typeof bytes !== "number" || typeof total !== "number" || !isFinite(bytes) || !isFinite(total)) return null;
  return { bytes, total };
}

export function initUpdates(el: UpdateElements, services: UpdateServices): Updates {
  let button: HTMLButtonElement | null = null;
  let latest = "";
  // "asking" while the question is shown, "downloading" until the backend
  // answers; either way no second question and no second download.
  let phase: "idle" | "asking" | "downloading" = "idle";

  function label(): void {
    if (!button || phase === "downloading") return;
    button.textContent = updateButtonLabel(latest);
  }

  // Made once; later checks only change its label.
  function showButton(version: string): void {
    latest = version;
    if (!button) {
      button = document.createElement("button");
      button.type = "button";
      button.id = "btnUpdateAvailable";
      button.className = "update-available";
      button.addEventListener("click", () => void offerUpdate(latest));
      if (el.menubarRight) el.menubarRight.prepend(button);
      else el.menubar.appendChild(button);
    }
    label();
  }

  function setDownloading(on: boolean): void {
    phase = on ? "downloading" : "idle";
    if (!button) return;
    button.disabled = on;
    button.classList.toggle("downloading", on);
    button.setAttribute("aria-busy", String(on));
    if (on) {
      button.textContent = "다운로드 준비 중...";
      button.style.setProperty("--update-share", "0%");
    } else {
      button.style.removeProperty("--update-share");
      label();
    }
  }

  services.on(UPDATE_PROGRESS_EVENT, (payload) => {
    const p = readProgress(payload);
    if (phase !== "downloading" || !p || !button) return;
    const { text, share } = progressLabel(p);
    button.textContent = text;
    button.style.setProperty("--update-share", share === null ? "0%" : `${(share * 100).toFixed(1)}%`);
  });

  async function download(): Promise<void> {
    setDownloading(true);
    showToast("업데이트 다운로드 중...", "info");
    try {
      await services.call("DownloadAndStartUpdate");
    } catch (err) {
      setDownloading(false);
      showToast(`업데이트 실패: ${errorText(err)}`, "error");
      return;
    }
    // The program quits for the updater in a moment; the button stays off.
    if (button) button.textContent = "업데이터 실행 중...";
    showToast("업데이터를 실행했습니다. 프로그램이 곧 종료됩니다.", "success");
  }

  async function offerUpdate(version: string): Promise<void> {
    if (phase !== "idle") return;
    phase = "asking";
    let yes = false;
    try {
      yes = await services.confirm(updateQuestion(version), UPDATE_WORDS);
    } finally {
      phase = "idle";
    }
    if (yes) await download();
  }

  async function silentCheck(): Promise<void> {
    try {
      const r = await services.call<UpdateCheckResult | null>("CheckForUpdate");
      if (r?.needsUpdate) showButton(r.latestVersion);
    } catch {
      // a silent check says nothing
    }
  }

  async function checkWithFeedback(): Promise<void> {
    if (phase === "downloading") {
      showToast("업데이트를 내려받고 있습니다. 잠시 기다려 주세요.", "info");
      return;
    }
    showToast("업데이트 확인 중...", "info");
    let r: UpdateCheckResult | null;
    try {
      r = await services.call<UpdateCheckResult | null>("CheckForUpdate");
    } catch (err) {
      showToast(`업데이트 확인 실패: ${errorText(err)}`, "error");
      return;
    }
    if (!r || !r.success) {
      showToast(r?.message || "업데이트 확인 실패", "error");
      return;
    }
    if (r.needsUpdate) {
      showButton(r.latestVersion);
      await offerUpdate(r.latestVersion);
      return;
    }
    showToast(r.message || "최신 버전입니다", "success");
  }

  return { silentCheck, checkWithFeedback, offerUpdate };
}
