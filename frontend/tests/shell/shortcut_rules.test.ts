import { describe, expect, it } from "vitest";
import { decideKey, type KeyContext, type KeyPress } from "../../src/shell/shortcut_rules";

const ready: KeyContext = {
  inTextField: false,
  starting: false,
  dialogOpen: false,
  focus: null,
  printPreviewShown: false,
  tourShown: false,
};
const key = (k: string, mods: Partial<KeyPress> = {}): KeyPress => ({
  key: k,
  ctrl: false,
  alt: false,
  shift: false,
  ...mods,
});

describe("keyboard shortcuts when ready", () => {
  it.each([
    [key("o", { ctrl: true }), "openPdf"],
    [key("O", { ctrl: true }), "openPdf"],
    [key("S", { ctrl: true, shift: true }), "bulkSettings"],
    [key("E", { ctrl: true, shift: true }), "saveUISettings"],
    [key("l", { ctrl: true, shift: true }), "loadUISettings"],
    [key("P", { ctrl: true, shift: true }), "printCover"],
    [key(",", { ctrl: true }), "cropMarkSettings"],
    [key("F5"), "checkUpdate"],
    [key("F1"), "help"],
    [key("p", { ctrl: true }), "makeCover"],
  ])("%o runs %s", (press, action) => {
    expect(decideKey(press, ready)).toEqual({ action, preventDefault: true });
  });

  it.each([
    ["Ctrl+Shift+O", key("O", { ctrl: true, shift: true })],
    ["Ctrl+Alt+O", key("o", { ctrl: true, alt: true })],
    ["Ctrl+Shift+,", key(",", { ctrl: true, shift: true })],
    ["Ctrl+Alt+Shift+S", key("S", { ctrl: true, alt: true, shift: true })],
    ["Shift+F5", key("F5", { shift: true })],
    ["Ctrl+F5", key("F5", { ctrl: true })],
    ["plain o", key("o")],
  ])("%s does nothing", (_name, press) => {
    expect(decideKey(press, ready).action).toBeUndefined();
  });
});

describe("conditions", () => {
  it("inside a text field Ctrl+P makes the cover but Ctrl+O does nothing", () => {
    const field = { ...ready, inTextField: true };
    expect(decideKey(key("p", { ctrl: true }), field)).toEqual({ action: "makeCover", preventDefault: true });
    expect(decideKey(key("o", { ctrl: true }), field)).toEqual({ preventDefault: false });
  });

  it("Ctrl+P always suppresses the default, acting only when ready without dialogs", () => {
    for (const c of [
      { ...ready, starting: true },
      { ...ready, dialogOpen: true },
    ]) {
      expect(decideKey(key("p", { ctrl: true }), c)).toEqual({ preventDefault: true });
    }
    expect(decideKey(key("p", { ctrl: true, alt: true }), ready).action).toBeUndefined();
  });

  it("only F1 works in the starting state", () => {
    const starting = { ...ready, starting: true };
    expect(decideKey(key("F1"), starting).action).toBe("help");
    for (const press of [key("o", { ctrl: true }), key("F5"), key("Delete"), key("ArrowLeft")]) {
      expect(decideKey(press, { ...starting, focus: "pageList", tourShown: false }).action).toBeUndefined();
    }
  });

  it("F1 works inside text fields and dialogs", () => {
    expect(decideKey(key("F1"), { ...ready, inTextField: true, dialogOpen: true }).action).toBe("help");
  });

  it("an open dialog blocks the plain shortcuts", () => {
    expect(decideKey(key("S", { ctrl: true, shift: true }), { ...ready, dialogOpen: true }).action).toBeUndefined();
  });

  it("Escape acts only with a dialog or the tour shown", () => {
    expect(decideKey(key("Escape"), ready).action).toBeUndefined();
    expect(decideKey(key("Escape"), { ...ready, dialogOpen: true }).action).toBe("escape");
    expect(decideKey(key("Escape"), { ...ready, tourShown: true }).action).toBe("escape");
  });

  it("Delete depends on the focused list", () => {
    expect(decideKey(key("Delete"), { ...ready, focus: "fileList" }).action).toBe("removeCurrentFile");
    expect(decideKey(key("Delete"), { ...ready, focus: "pageList" }).action).toBe("removeSelectedPages");
    expect(decideKey(key("Delete"), ready).action).toBeUndefined();
    expect(decideKey(key("Delete"), { ...ready, focus: "pageList", inTextField: true }).action).toBeUndefined();
  });

  it("F10 takes the menu bar from text fields too, never with a dialog open, while starting or with modifiers", () => {
    expect(decideKey(key("F10"), ready)).toEqual({ action: "openMenubar", preventDefault: true });
    expect(decideKey(key("F10"), { ...ready, inTextField: true }).action).toBe("openMenubar");
    expect(decideKey(key("F10"), { ...ready, dialogOpen: true })).toEqual({ preventDefault: true });
    expect(decideKey(key("F10"), { ...ready, starting: true }).action).toBeUndefined();
    for (const mods of [{ shift: true }, { ctrl: true }, { alt: true }]) {
      expect(decideKey(key("F10", mods), ready).action).toBeUndefined();
    }
  });

  it("arrows page through the tour first, then the print preview", () => {
    expect(decideKey(key("ArrowRight"), ready).action).toBeUndefined();
    expect(decideKey(key("ArrowLeft"), { ...ready, printPreviewShown: true }).action).toBe("printPreviewPrev");
    expect(decideKey(key("ArrowRight"), { ...ready, printPreviewShown: true, tourShown: true }).action).toBe(
      "tourNext",
    );
  });
});
