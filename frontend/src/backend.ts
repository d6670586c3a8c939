// The one door to the backend. The page runs either in the desktop window
// (WebKitGTK: calls go through a script message handler, answers and events
// come back as script evaluations) or in a browser served by the browser host
// (calls are POST /rpc/NAME, events arrive over Server-Sent Events). Callers
// never need to know which.
//
//   call(name, ...args)  resolves with the JSON result or rejects with a
//                        BackendError (the backend's Korean text and kind).
//   on(event, handler)   subscribes to a backend event; returns an unsubscribe.
//
// Window services of the host (size, quit, dropped files) are here too.

import type { OpenedFile } from "./shell/opened_files";

type EventHandler = (payload: unknown) => void;

interface DroppedFiles {
  x: number;
  y: number;
  paths: string[];
}

interface Pending {
  resolve: (value: unknown) => void;
  reject: (reason: unknown) => void;
}

/** What went wrong, as the backend names it; anything it does not name is "failed". */
type ErrorKind = "failed" | "cancelled" | "notFound" | "notPdf" | "busy" | "network" | "tooLarge";

const KINDS: readonly string[] = ["failed", "cancelled", "notFound", "notPdf", "busy", "network", "tooLarge"];

function readKind(value: unknown): ErrorKind {
  return typeof value === "string" && KINDS.includes(value) ? (value as ErrorKind) : "failed";
}

/**
 * A failed backend call. Its text is the backend's message exactly, also as
 * String(err) and in template strings, so notices read as the backend wrote.
 */
export class BackendError extends Error {
  readonly kind: ErrorKind;

  constructor(message: string, kind: ErrorKind = "failed") {
    super(message);
    this.name = "BackendError";
    this.kind = kind;
  }

  override toString(): string {
    return this.message;
  }
}

/** The text of any failure for the user: a backend error's message, a thrown text as it is. */
export function errorText(err: unknown): string {
  if (typeof err === "string") return err;
  return err instanceof Error ? err.message : String(err);
}

/** The kind of a failure; "failed" for anything not from the backend. */
export function errorKind(err: unknown): ErrorKind {
  return err instanceof BackendError ? err.kind : "failed";
}

interface WebkitBridge {
  postMessage(message: string): void;
}

// What the window host calls back into (see src/shell/ of the backend).
interface HostHooks {
  resolve(id: number, ok: boolean, value: unknown): void;
  emit(event: string, payload: unknown): void;
}

declare global {
  interface Window {
    webkit?: { messageHandlers?: { quarvel?: WebkitBridge } };
    __quarvel?: HostHooks;
    // Names of the backend operations, set by the window host at document start.
    __quarvelOperations?: string[];
  }
}

const handlers = new Map<string, Set<EventHandler>>();
const pending = new Map<number, Pending>();
// Call ids start at a random point, so that a late answer to a page that was
// reloaded cannot settle a call of the new page.
let nextId = 1 + Math.floor(Math.random() * 2 ** 30);

function dispatch(event: string, payload: unknown): void {
  for (const h of [...(handlers.get(event) ?? [])]) {
    try {
      h(payload);
    } catch (err) {
      console.error(`event handler for ${event} failed`, err);
    }
  }
}

// A failure as the hosts give it ({error, kind}, a text, a thrown value) as a BackendError.
function toBackendError(value: unknown): BackendError {
  if (value instanceof BackendError) return value;
  if (typeof value === "string") return new BackendError(value);
  if (value instanceof Error) return new BackendError(value.message);
  if (value && typeof value === "object" && typeof (value as { error?: unknown }).error === "string") {
    const v = value as { error: string; kind?: unknown };
    return new BackendError(v.error, readKind(v.kind));
  }
  try {
    return new BackendError(JSON.stringify(value));
  } catch {
    return new BackendError(String(value));
  }
}

function webkitBridge(): WebkitBridge | undefined {
  return window.webkit?.messageHandlers?.quarvel;
}

// The browser host hands the page its token in the address (?token=...).
function browserToken(): string {
  return new URLSearchParams(window.location.search).get("token") ?? "";
}

type HostKind = "window" | "browser";

export function hostKind(): HostKind {
  return webkitBridge() ? "window" : "browser";
}

function callWindow(name: string, args: unknown[]): Promise<unknown> {
  const bridge = webkitBridge()!;
  const id = nextId++;
  return new Promise((resolve, reject) => {
    pending.set(id, { resolve, reject });
    try {
      bridge.postMessage(JSON.stringify({ id, name, args }));
    } catch (err) {
      pending.delete(id);
      reject(toBackendError(err));
    }
  });
}

async function callBrowser(name: string, args: unknown[]): Promise<unknown> {
  let response: Response;
  try {
    response = await fetch(`rpc/${encodeURIComponent(name)}`, {
      method: "POST",
      headers: { "Content-Type": "application/json", "X-Quarvel-Token": browserToken() },
      body: JSON.stringify(args),
    });
  } catch (err) {
    throw new BackendError(`백엔드에 연결할 수 없습니다: ${errorText(err)}`, "network");
  }
  let body: { ok?: boolean; result?: unknown; error?: string; kind?: unknown } = {};
  try {
    body = (await response.json()) as typeof body;
  } catch {
    throw new BackendError(`백엔드 응답을 읽을 수 없습니다 (HTTP ${response.status})`);
  }
  if (!response.ok || !body.ok) throw new BackendError(body.error ?? `HTTP ${response.status}`, readKind(body.kind));
  return body.result;
}

// Calls a backend operation. The promise always settles: with the result, or
// with a BackendError.
export function call<T = unknown>(name: string, ...args: unknown[]): Promise<T> {
  const run = hostKind() === "window" ? callWindow(name, args) : callBrowser(name, args);
  return run.then(
    (v) => v as T,
    (e: unknown) => Promise.reject(toBackendError(e)),
  );
}

// Whether events reach the page now: at once in the window (its host calls
// into the page), in a browser once the event stream is open (again after
// it reopens). Events sent while they do not reach the page are lost.
let connected = false;
const connectedHandlers = new Set<() => void>();

function setConnected(now: boolean): void {
  const was = connected;
  connected = now;
  if (now && !was) for (const h of [...connectedHandlers]) h();
}

/** Runs `handler` now when events reach the page, and each time they reach it again. */
export function onConnected(handler: () => void): () => void {
  connectedHandlers.add(handler);
  if (connected) handler();
  return () => connectedHandlers.delete(handler);
}

export function on(event: string, handler: EventHandler): () => void {
  let set = handlers.get(event);
  if (!set) handlers.set(event, (set = new Set()));
  set.add(handler);
  return () => set!.delete(handler);
}

// Names of the operations the backend offers; empty until the host has told.
let operationNames = new Set<string>();

export function hasOperation(name: string): boolean {
  if (operationNames.size === 0 && window.__quarvelOperations) {
    operationNames = new Set(window.__quarvelOperations);
  }
  return operationNames.has(name);
}

async function loadBrowserOperations(): Promise<void> {
  try {
    const r = await fetch(`operations?token=${encodeURIComponent(browserToken())}`);
    if (r.ok) operationNames = new Set((await r.json()) as string[]);
  } catch {
    // the backend is not reachable; hasOperation stays false
  }
}

// ---- files dropped into a browser ----

/**
 * Uploads a file dropped into the page to the browser host, which keeps it
 * in a private folder for this run; resolves with the path the host stored it
 * under, or rejects with a BackendError. A browser gives no paths of dropped
 * files, so this is how they reach the backend there.
 */
export async function uploadFile(file: File): Promise<string> {
  let response: Response;
  try {
    response = await fetch(`upload?name=${encodeURIComponent(file.name)}`, {
      method: "POST",
      headers: { "Content-Type": "application/octet-stream", "X-Quarvel-Token": browserToken() },
      body: file,
    });
  } catch (err) {
    throw new BackendError(`백엔드에 연결할 수 없습니다: ${errorText(err)}`, "network");
  }
  let body: { path?: unknown; error?: unknown } = {};
  try {
    body = (await response.json()) as typeof body;
  } catch {
    // an answer without JSON: the status says enough
  }
  if (response.ok && typeof body.path === "string" && body.path) return body.path;
  const text = typeof body.error === "string" && body.error ? body.error : "";
  if (response.status === 413) throw new BackendError(text || "파일이 너무 큽니다 (2GB 초과)", "tooLarge");
  throw new BackendError(text || `HTTP ${response.status}`);
}

// ---- window services ----

interface WindowSize {
  width: number;
  height: number;
}

export async function windowGetSize(): Promise<WindowSize> {
  if (hostKind() === "window") return call<WindowSize>("window:getSize");
  return { width: window.outerWidth, height: window.outerHeight };
}

export async function windowSetSize(width: number, height: number): Promise<void> {
  if (hostKind() === "window") {
    await call("window:setSize", Math.round(width), Math.round(height));
    return;
  }
  try {
    window.resizeTo(Math.round(width), Math.round(height));
  } catch {
    // a browser tab cannot be resized; nothing to do
  }
}

export async function quit(): Promise<void> {
  await call("window:quit");
}

// Files dropped on the window from the desktop, with their paths. The window
// host raises "window:files-dropped"; a browser gives no paths.
export function onFilesDropped(handler: (drop: DroppedFiles) => void): () => void {
  return on("window:files-dropped", (payload) => handler(payload as DroppedFiles));
}

// Files opened from outside (command line, a second start): the window
// host keeps them until taken; "window:files-opened" says more have arrived.
// A browser has none.
export async function takeOpenedFiles(): Promise<OpenedFile[]> {
  if (hostKind() !== "window") return [];
  const files = await call<unknown>("window:takeOpenedFiles");
  return Array.isArray(files) ? (files as OpenedFile[]) : [];
}

export function onFilesOpened(handler: () => void): () => void {
  return on("window:files-opened", () => handler());
}

// A finished cover that no program other than this one can open: the host
// says where it is instead.
export function onCoverNotOpened(handler: (path: string) => void): () => void {
  return on("desktop:not-opened", (payload) => {
    const path = (payload as { path?: unknown } | null)?.path;
    if (typeof path === "string" && path) handler(path);
  });
}

// ---- connection to the host ----

let started = false;

// Installs the callbacks the window host uses, or opens the event stream of
// the browser host. Called once at start; safe to call again.
export function connectBackend(): void {
  if (started) return;
  started = true;
  window.__quarvel = {
    resolve(id, ok, value) {
      const p = pending.get(id);
      if (!p) return;
      pending.delete(id);
      if (ok) p.resolve(value);
      else p.reject(toBackendError(value));
    },
    emit: dispatch,
  };
  if (hostKind() === "browser") void loadBrowserOperations();
  if (hostKind() === "window") setConnected(true);
  if (hostKind() === "browser" && typeof EventSource !== "undefined") {
    const source = new EventSource(`events?token=${encodeURIComponent(browserToken())}`);
    source.onopen = () => setConnected(true);
    source.onerror = () => setConnected(false);
    source.onmessage = (m: MessageEvent<string>) => {
      try {
        const { event, payload } = JSON.parse(m.data) as { event: string; payload: unknown };
        dispatch(event, payload);
      } catch (err) {
        console.error("bad event from backend", err);
      }
    };
  }
}
