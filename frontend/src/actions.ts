// The interface's commands by name. Menus, toolbar buttons and keyboard
// shortcuts all run commands through this table, so that one command behaves
// the same wherever it is started. Each area registers the commands it owns
// at start; running a command nobody registered does nothing.

export type ActionName =
  | "openPdf" // add files by dialog (pages)
  | "printCover" // print flow
  | "makeTemplate" // template of the sheets (output)
  | "quit" // quit through the shell (frame)
  | "openMenubar" // F10 or Alt: the first menu, or back out of the menu bar (frame)
  | "bulkSettings" // set bulk settings dialog (bulk)
  | "cropMarkSettings" // crop mark dialog (output)
  | "saveUISettings" // save a settings document
  | "loadUISettings" // load a settings document
  | "checkUpdate" // update check
  | "help" // help window (frame)
  | "usageTour" // guided tour
  | "makeCover" // make the cover (output)
  | "clearAll" // clear everything
  | "newWork" // start empty (settings)
  | "openCombiner" // start the combiner program
  | "rotateAllFaces" // rotate all faces (sets)
  | "rotateAllSpines" // rotate all spines (sets)
  | "removeCurrentFile" // Delete on the file list (pages)
  | "removeSelectedPages" // Delete on the page list (pages)
  | "printPreviewPrev" // Left in the print preview
  | "printPreviewNext" // Right in the print preview
  | "tourPrev" // Left while the tour is shown
  | "tourNext"; // Right while the tour is shown

type Action = () => void | Promise<void>;

const actions = new Map<ActionName, Action>();

export function registerAction(name: ActionName, action: Action): void {
  actions.set(name, action);
}

// Runs a command; failures are logged, never thrown at the caller.
export function runAction(name: ActionName): void {
  const action = actions.get(name);
  if (!action) {
    console.warn(`no handler for command ${name}`);
    return;
  }
  try {
    const r = action();
    if (r instanceof Promise) r.catch((err) => console.error(`command ${name} failed`, err));
  } catch (err) {
    console.error(`command ${name} failed`, err);
  }
}
