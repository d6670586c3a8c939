// The print flow's rules that need no page: percentages, the printer choice,
// the preview's scale, the texts of progress events and results.

import { errorKind } from "../backend";

interface PrinterOption {
  value: string;
  label: string;
}

/** Progress in percent, kept within 0..100 (anything not finite counts as 0). */
export function clampPercent(percent: number): number {
  if (!Number.isFinite(percent)) return 0;
  return Math.min(100, Math.max(0, percent));
}

/** How a printer's state reads beside its name ("" for a printer that takes jobs). */
const STATE_LABELS: Record<string, string> = { paused: "일시 정지됨", stopped: "멈춤" };

/** The most copies one print asks for (the backend refuses more). */
export const MAX_PRINT_COPIES = 999;

/** The copies typed in the print dialog: a whole number from 1 to 999, else null. */
export function printCopies(text: string): number | null {
  const t = text.trim();
  if (!/^\d+$/.test(t)) return null;
  const n = Number(t);
  return n >= 1 && n <= MAX_PRINT_COPIES ? n : null;
}

/**
 * The printer select's options and the one selected: the stored last printer
 * when it is still installed, else the default printer, else the first. With
 * no printers one option with an empty value stands for the default printer.
 */
export function printerChoice(printers: unknown, lastPrinter: string): { options: PrinterOption[]; selected: string } {
  const options: PrinterOption[] = [];
  let defaultName = "";
  for (const p of Array.isArray(printers) ? printers : []) {
    const name = typeof p?.name === "string" ? p.name.trim() : "";
    if (!name) continue;
    const isDefault = p.isDefault === true;
    if (isDefault && !defaultName) defaultName = name;
    const state = typeof p.state === "string" ? (STATE_LABELS[p.state] ?? "") : "";
    const label = isDefault ? `${name} (기본)` : name;
    options.push({ value: name, label: state ? `${label} — ${state}` : label });
  }
  if (options.length === 0) return { options: [{ value: "", label: "기본 프린터" }], selected: "" };
  const last = lastPrinter.trim();
  if (last && options.some((o) => o.value === last)) return { options, selected: last };
  if (defaultName) return { options, selected: defaultName };
  return { options, selected: options[0].value };
}

/** PDF points per millimetre: the sheet's size at scale 1. */
export const POINTS_PER_MM = 72 / 25.4;

/**
 * The scale that fits a sheet (its size at scale 1) into the preview stage:
 * the box is the stage less 24 px each way but at least 240 x 180 (640 x 360
 * for a stage without size); at most 2.2, at least 0.2.
 */
export function previewScale(stageWidth: number, stageHeight: number, sheetWidth: number, sheetHeight: number): number {
  const sized = stageWidth > 0 && stageHeight > 0;
  const boxW = sized ? Math.max(240, stageWidth - 24) : 640;
  const boxH = sized ? Math.max(180, stageHeight - 24) : 360;
  const fit = Math.min(boxW / Math.max(sheetWidth, 1e-6), boxH / Math.max(sheetHeight, 1e-6), 2.2);
  return Math.max(0.2, fit);
}

interface ProgressView {
  percent?: number;
  message?: string;
  subtitle: string;
}

/** How one "print:progress" event changes the progress dialog. */
export function progressEventView(payload: unknown, currentSubtitle: string): ProgressView {
  const p = payload !== null && typeof payload === "object" ? (payload as Record<string, unknown>) : {};
  const num = (v: unknown) => (typeof v === "number" && Number.isFinite(v) ? v : undefined);
  const total = num(p.total) ?? 0;
  const current = num(p.current) ?? 0;
  let subtitle = currentSubtitle;
  if (p.phase === "spool" && total > 0) subtitle = `페이지(세트) 전송… (${Math.min(current, total)}/${total})`;
  else if (p.phase === "done") subtitle = "인쇄 요청을 마쳤습니다.";
  const message = typeof p.message === "string" ? p.message.trim() : "";
  const view: ProgressView = { subtitle };
  const percent = num(p.percent);
  if (percent !== undefined) view.percent = percent;
  if (message) view.message = message;
  return view;
}

/** The progress subtitle while a cover goes to a printer ("" = the default printer). */
export function sendingSubtitle(printer: string): string {
  return printer ? `"${printer}"로 전송 중…` : "기본 프린터로 전송 중…";
}

/** The notice after the print request was handed over. */
export function printedNotice(printer: string, pages: number, copies = 1): string {
  const lines = ["표지 인쇄 요청을 보냈습니다."];
  if (printer) lines.push(`프린터: ${printer}`);
  lines.push(`페이지(세트): ${pages}`);
  if (copies > 1) lines.push(`매수: ${copies}부`);
  return lines.join("\n");
}

/** A failure that means the print was cancelled, as the backend says by its kind. */
export function isCancel(err: unknown): boolean {
  return errorKind(err) === "cancelled";
}
