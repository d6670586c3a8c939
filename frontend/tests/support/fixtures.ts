// Builders and page helpers shared by the unit tests: page references, set
// records, front texts, the real page markup, toasts and promise helpers.
import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { vi } from "vitest";
import { freshSet, type FreshSetSeed } from "../../src/model/records";
import type { FrontText, PageRef, SetRecord } from "../../src/model/types";

/** The toolbar defaults every test starts from unless it says otherwise. */
export const SEED: FreshSetSeed = { paperKey: "m80", printSide: "double", defaultThickness: 10 };

/** An A4 page of a source PDF, with the label the backend gives it. */
export function pageRef(pageNo: number, over: Partial<PageRef> = {}): PageRef {
  return {
    pageNo,
    filePath: "/docs/a.pdf",
    widthMM: 210,
    heightMM: 297,
    rotate: 0,
    label: String(pageNo).padStart(5, "0"),
    ...over,
  };
}

/** Pages 1..count of one file. */
export function pageRefs(count: number, over: Partial<PageRef> = {}): PageRef[] {
  return Array.from({ length: count }, (_, i) => pageRef(i + 1, over));
}

/** A fresh set record from SEED (or the given seed) with members replaced. */
export function setRecord(over: Partial<SetRecord> = {}, seed: FreshSetSeed = SEED): SetRecord {
  return { ...freshSet(seed), ...over };
}

/** Front text with only a title. */
export function titleText(title: string): FrontText {
  return { title, subtitle: "", date: "", organization: "" };
}

const markup = readFileSync(resolve(__dirname, "../../index.html"), "utf8");

/** Puts the interface's own page markup (without its scripts) into the jsdom document. */
export function mountPageMarkup(): void {
  document.documentElement.innerHTML = markup.replace(/<script[\s\S]*?<\/script>/g, "");
}

/** The toasts on screen as [kind, text]. */
export function toasts(): [string, string][] {
  return [...document.querySelectorAll(".toast")].map((t) => [t.className.replace("toast ", ""), t.textContent ?? ""]);
}

/** Lets pending promise reactions and zero-delay timers run. */
export async function settle(): Promise<void> {
  if (vi.isFakeTimers()) {
    await vi.advanceTimersByTimeAsync(0);
    return;
  }
  return new Promise((r) => setTimeout(r, 0));
}

/** A promise with its settle functions, for answers that arrive when the test says. */
export function deferred<T>() {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((a, b) => {
    resolve = a;
    reject = b;
  });
  return { promise, resolve, reject };
}
