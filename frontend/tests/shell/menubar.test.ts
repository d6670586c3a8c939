// @vitest-environment jsdom
// The menu bar from the keyboard alone, on the page's own markup: roles and
// states, moving between menus and items, running an item, and focus going
// back where it was; and the focus kept inside an open dialog.
import { beforeEach, describe, expect, it, vi } from "vitest";
import { initMenubar, menuKey, wrapIndex } from "../../src/shell/menubar";
import { closeDialog, initFocusTrap, openDialog } from "../../src/shell/dialogs";
import { mountPageMarkup } from "../support/fixtures";

// jsdom lays nothing out: every element counts as shown unless hidden by the class.
function layOut(): void {
  vi.spyOn(HTMLElement.prototype, "getClientRects").mockImplementation(function (this: HTMLElement) {
    const hidden = this.closest(".hidden") !== null;
    return (hidden ? [] : [{}]) as unknown as DOMRectList;
  });
}

function press(key: string, opts: KeyboardEventInit = {}): void {
  const target = (document.activeElement as HTMLElement) ?? document.body;
  target.dispatchEvent(new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true, ...opts }));
}

const active = () => document.activeElement as HTMLElement;
const expanded = (id: string) => document.getElementById(id)!.getAttribute("aria-expanded");

describe("moving within the menus", () => {
  it.each([
    [0, 1, 4, 1],
    [3, 1, 4, 0],
    [0, -1, 4, 3],
    [2, -1, 3, 1],
    [0, 1, 0, -1],
  ])("from %i by %i among %i lands on %i", (from, step, count, to) => {
    expect(wrapIndex(from, step, count)).toBe(to);
  });

  it("keys on a title open its menu; keys on an item move among items or run it", () => {
    expect(menuKey("ArrowDown", true)).toEqual({ kind: "item", to: "first" });
    expect(menuKey("ArrowUp", true)).toEqual({ kind: "item", to: "last" });
    expect(menuKey("Enter", true)).toEqual({ kind: "item", to: "first" });
    expect(menuKey("Enter", false)).toEqual({ kind: "activate" });
    expect(menuKey(" ", false)).toEqual({ kind: "activate" });
    expect(menuKey("ArrowRight", false)).toEqual({ kind: "menu", step: 1, into: "first" });
    expect(menuKey("ArrowLeft", true)).toEqual({ kind: "menu", step: -1, into: "title" });
    expect(menuKey("Escape", false)).toEqual({ kind: "leave" });
    expect(menuKey("Tab", true)).toEqual({ kind: "leave" });
    expect(menuKey("x", false)).toBeNull();
  });
});

describe("the menu bar on the page", () => {
  let ran: string[];
  beforeEach(() => {
    vi.restoreAllMocks();
    mountPageMarkup();
    layOut();
    ran = [];
    for (const item of document.querySelectorAll<HTMLElement>(".menu-item")) {
      item.addEventListener("click", () => ran.push(item.id));
    }
  });

  it("has the roles and states of a menubar", () => {
    const bar = document.getElementById("menubarMenus")!;
    expect(bar.getAttribute("role")).toBe("menubar");
    const titles = [...bar.querySelectorAll(".menu-title")];
    expect(titles.map((t) => t.textContent)).toEqual(["파일", "설정", "업데이트", "도움말"]);
    for (const title of titles) {
      expect(title.getAttribute("role")).toBe("menuitem");
      expect(title.getAttribute("aria-haspopup")).toBe("menu");
      const list = document.getElementById(title.getAttribute("aria-controls")!)!;
      expect(list.getAttribute("role")).toBe("menu");
      expect(list.getAttribute("aria-labelledby")).toBe(title.id);
      expect(list.querySelectorAll('[role="menuitem"]').length).toBeGreaterThan(0);
    }
    // Only one title is in the tab order.
    expect(titles.filter((t) => t.getAttribute("tabindex") === "0")).toHaveLength(1);
  });

  it("opens the first menu, moves to 설정, runs its second item and gives focus back", () => {
    const field = document.getElementById("txtBleed") as HTMLInputElement;
    field.focus();
    const menubar = initMenubar(document.getElementById("menubarMenus")!);
    menubar.openFirst();
    expect(active().id).toBe("menuFileTitle");
    expect(expanded("menuFileTitle")).toBe("true");

    press("ArrowRight");
    expect(active().id).toBe("menuSettingsTitle");
    expect(expanded("menuSettingsTitle")).toBe("true");
    expect(document.getElementById("menuFileTitle")!.getAttribute("tabindex")).toBe("-1");
    press("ArrowDown");
    expect(active().id).toBe("menuSetBulkSettings");
    press("ArrowDown");
    expect(active().id).toBe("menuCropMarkSettings");
    press("Enter");
    expect(ran).toEqual(["menuCropMarkSettings"]);
    expect(active()).toBe(field);
  });

  it("wraps among items and menus, and Escape closes without running anything", async () => {
    const field = document.getElementById("txtCropGap") as HTMLInputElement;
    field.focus();
    const menubar = initMenubar(document.getElementById("menubarMenus")!);
    menubar.openFirst();
    press("ArrowUp");
    expect(active().id).toBe("menuExit");
    press("ArrowDown");
    expect(active().id).toBe("menuNewWork");
    press("ArrowLeft");
    expect(active().id).toBe("menuHelp");
    press(" ");
    expect(ran).toEqual(["menuHelp"]);

    menubar.openFirst();
    press("ArrowRight");
    press("ArrowDown");
    press("Escape");
    expect(ran).toEqual(["menuHelp"]);
    expect(active()).toBe(field);
    await Promise.resolve();
    expect(expanded("menuSettingsTitle")).toBe("false");
    expect(menubar.hasFocus()).toBe(false);
  });
});

describe("an open dialog keeps the focus", () => {
  beforeEach(() => {
    vi.restoreAllMocks();
    mountPageMarkup();
    layOut();
  });
  initFocusTrap();

  it("takes focus, keeps Tab and Shift+Tab inside, and gives focus back on closing", () => {
    const before = document.getElementById("btnClearAll")!;
    before.focus();
    openDialog("modalCropMark");
    // The first control that is not the × takes the focus.
    expect(active().id).toBe("setCropMarkWidth");
    document.getElementById("btnCropMarkSave")!.focus();
    press("Tab");
    expect(active().id).toBe("btnCropMarkClose");
    press("Tab", { shiftKey: true });
    expect(active().id).toBe("btnCropMarkSave");
    // Focus put behind the dialog is brought back in by the next Tab.
    before.focus();
    press("Tab");
    expect(document.getElementById("modalCropMark")!.contains(active())).toBe(true);
    closeDialog("modalCropMark");
    expect(active()).toBe(before);
  });

  it("the question above another dialog holds the focus", () => {
    openDialog("modalCropMark");
    openDialog("modalQuestion");
    document.getElementById("btnQuestionYes")!.focus();
    press("Tab");
    expect(document.getElementById("modalQuestion")!.contains(active())).toBe(true);
    closeDialog("modalQuestion");
    expect(document.getElementById("modalCropMark")!.contains(active())).toBe(true);
  });

  it("every dialog is named by its title", () => {
    for (const box of document.querySelectorAll('[role="dialog"], [role="alertdialog"]')) {
      const title = document.getElementById(box.getAttribute("aria-labelledby") ?? "");
      expect(title, box.id).not.toBeNull();
      expect(title!.tagName, box.id).toMatch(/^H\d$/);
    }
  });
});
