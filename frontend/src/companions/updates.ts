// The update check: silent once after start-up, with feedback from the menu
// and F5; a pulsing button at the right end of the menu bar offers a newer
// version, and "Download and start" hands over to the backend's installer.

import { showToast } from "../toast";

export interface UpdateCheckResult {
  success: boolean;
  needsUpdate: boolean;
  latestVersion: string;
  message: string;
}

export interface UpdateServices {
  call<T = unknown>(name: string, ...args: unknown[]): Promise<T>;
  /** The system confirmation box. */
  confirm(text: string): boolean;
}

export interface UpdateElements {
  menubar: HTMLElement;
  /** The area at the right end of the menu bar; may be missing. */
  menubarRight: HTMLElement | null;
}

export interface Updates {
  silentCheck(): Promise<void>;
  checkWithFeedback(): Promise<void>;
  downloadAndStart(): Promise<void>;
}

function errorText(err: unknown): string {
  if (typeof err === "string") return err;
  return err instanceof Error ? err.message : String(err);
}

export function updateButtonLabel(version: string): string {
  return `⬆ v${version} 업데이트`;
}

export function initUpdates(el: UpdateElements, services: UpdateServices): Updates {
  let button: HTMLButtonElement | null = null;

  // Made once; later checks only change its label.
  function showButton(version: string): void {
    if (!button) {
      button = document.createElement("button");
      button.type = "button";
      button.id = "btnUpdateAvailable";
      button.className = "update-available";
      button.addEventListener("click", () => void downloadAndStart());
      if (el.menubarRight) el.menubarRight.prepend(button);
      else el.menubar.appendChild(button);
    }
    button.textContent = updateButtonLabel(version);
  }

  async function downloadAndStart(): Promise<void> {
    showToast("업데이트 다운로드 중...", "info");
    try {
      await services.call("DownloadAndStartUpdate");
    } catch (err) {
      showToast(`업데이트 실패: ${errorText(err)}`, "error");
    }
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
      if (services.confirm(`새 버전 ${r.latestVersion}이 있습니다.\n업데이트하시겠습니까?`)) await downloadAndStart();
      return;
    }
    showToast(r.message || "최신 버전입니다", "success");
  }

  return { silentCheck, checkWithFeedback, downloadAndStart };
}
