// Files opened from outside the page: given on the command line
// (`quarvel a.pdf job.qrvx`) or handed over by a second start while the
// window is open. The window host keeps them until the page takes them; the
// page takes them once at the end of its start-up and again whenever the host
// says that more have arrived. Settings documents are loaded as the menu's
// load does (without its dialog); the PDFs are added as a drop adds them.

/** One opened file as the window host describes it. */
export interface OpenedFile {
  path: string;
  kind: "pdf" | "settings";
  /** The settings document's bytes, read and checked by the backend. */
  text?: string;
  /** Why the settings document could not be read, or the PDF is not there. */
  error?: string;
}

export interface OpenedFilesServices {
  /** Takes the waiting files from the host (each only once). */
  take(): Promise<OpenedFile[]>;
  /** Subscribes to the host's "more files have arrived". */
  onArrived(handler: () => void): void;
  /** Adds PDF paths as dropped files are added. */
  addPaths(paths: string[]): void;
  /** Applies a settings document's text as a loaded document. */
  loadSettingsText(text: string): void;
  /** Reports a settings document that could not be read. */
  loadFailed(message: string): void;
  /** Reports a PDF that is not there (it is not listed). */
  pdfMissing(message: string): void;
}

/** Settings documents first, in order, then all PDFs that are there at once (one toast). */
export function applyOpenedFiles(files: readonly OpenedFile[], services: OpenedFilesServices): void {
  for (const file of files) {
    if (file.kind !== "settings") continue;
    if (typeof file.text === "string") services.loadSettingsText(file.text);
    else services.loadFailed(file.error ?? "");
  }
  const pdfs = files.filter((f) => f.kind === "pdf" && typeof f.path === "string");
  for (const file of pdfs) if (typeof file.error === "string") services.pdfMissing(file.error);
  const present = pdfs.filter((f) => typeof f.error !== "string").map((f) => f.path);
  if (present.length) services.addPaths(present);
}

/** Listens first, then takes what already waits: nothing is missed in between. */
export function initOpenedFiles(services: OpenedFilesServices): Promise<void> {
  // One take at a time, in order, so that files apply in the order they came.
  let queue = Promise.resolve();
  const takeAndApply = (): Promise<void> => {
    queue = queue.then(async () => {
      try {
        applyOpenedFiles(await services.take(), services);
      } catch (err) {
        console.error("opened files could not be taken", err);
      }
    });
    return queue;
  };
  services.onArrived(() => void takeAndApply());
  return takeAndApply();
}
