// The menu bar as a menubar of menus (the WAI-ARIA menubar pattern): F10
// (or Alt alone) opens the first menu; Left and Right move between menus,
// Up and Down between a menu's items, Home and End to the ends; Enter or
// Space runs an item; Escape and Tab close the menus. Focus then goes back
// where it was before the menu bar took it. A list is open while the pointer
// rests on its menu or focus is inside it, and its title says so
// (aria-expanded). One title at a time is in the tab order (roving tabindex).

/** Where a step from `index` lands among `count` entries, wrapping at both ends. */
export function wrapIndex(index: number, step: number, count: number): number {
  if (count <= 0) return -1;
  return (((index + step) % count) + count) % count;
}

/** What a key does inside the menu bar: on a menu's title or on one of its items. */
type MenuMove =
  | { kind: "menu"; step: number; into: "title" | "first" }
  | { kind: "item"; to: "next" | "prev" | "first" | "last" }
  | { kind: "activate" }
  | { kind: "leave" }
  | null;

export function menuKey(key: string, onTitle: boolean): MenuMove {
  switch (key) {
    case "ArrowRight":
    case "ArrowLeft":
      // From an item the neighbour menu opens at its first item; along the titles focus stays on titles.
      return { kind: "menu", step: key === "ArrowRight" ? 1 : -1, into: onTitle ? "title" : "first" };
    case "ArrowDown":
      return { kind: "item", to: onTitle ? "first" : "next" };
    case "ArrowUp":
      return { kind: "item", to: onTitle ? "last" : "prev" };
    case "Home":
      return onTitle ? { kind: "menu", step: 0, into: "title" } : { kind: "item", to: "first" };
    case "End":
      return onTitle ? { kind: "menu", step: 0, into: "title" } : { kind: "item", to: "last" };
    case "Enter":
    case " ":
      return onTitle ? { kind: "item", to: "first" } : { kind: "activate" };
    case "Escape":
    case "Tab":
      return { kind: "leave" };
    default:
      return null;
  }
}

interface Menubar {
  /** Opens the first menu with focus on its title (F10, Alt). */
  openFirst(): void;
  /** Closes every list and gives focus back to where it was. */
  leave(): void;
  /** True while focus is inside the menu bar. */
  hasFocus(): boolean;
}

export function initMenubar(bar: HTMLElement): Menubar {
  const menus = [...bar.querySelectorAll<HTMLElement>(".menu")];
  const titleOf = (menu: HTMLElement) => menu.querySelector<HTMLElement>(".menu-title")!;
  const itemsOf = (menu: HTMLElement) => [...menu.querySelectorAll<HTMLElement>('.menu-list [role="menuitem"]')];
  // The element that had focus before the menu bar took it.
  let origin: HTMLElement | null = null;

  const setOpen = (menu: HTMLElement, open: boolean) => {
    menu.classList.toggle("open", open);
    titleOf(menu).setAttribute("aria-expanded", String(open));
  };
  const refresh = (menu: HTMLElement) => setOpen(menu, menu.matches(":hover") || menu.contains(document.activeElement));

  const focusTitle = (index: number) => {
    menus.forEach((menu, i) => titleOf(menu).setAttribute("tabindex", i === index ? "0" : "-1"));
    titleOf(menus[index]!).focus();
  };

  function leave(): void {
    const back = origin;
    origin = null;
    if (back && back.isConnected && !bar.contains(back)) back.focus();
    else if (bar.contains(document.activeElement)) (document.activeElement as HTMLElement).blur();
    for (const menu of menus) refresh(menu);
  }

  for (const menu of menus) {
    menu.addEventListener("mouseenter", () => setOpen(menu, true));
    menu.addEventListener("mouseleave", () => refresh(menu));
    menu.addEventListener("focusin", () => setOpen(menu, true));
    // Focus is already on its way elsewhere: look once it has arrived.
    menu.addEventListener("focusout", () => queueMicrotask(() => refresh(menu)));
  }

  bar.addEventListener("focusin", (e) => {
    const from = e.relatedTarget;
    if (from instanceof HTMLElement && !bar.contains(from)) origin = from;
  });

  // An item that runs its command first gives focus back, so that a dialog it opens takes focus from there.
  bar.addEventListener(
    "click",
    (e) => {
      const item = (e.target as HTMLElement).closest<HTMLElement>(".menu-item");
      if (!item || !bar.contains(item)) return;
      leave();
      // The list closes with its item, though the pointer is still over it.
      for (const menu of menus) setOpen(menu, false);
    },
    true,
  );

  bar.addEventListener("keydown", (e) => {
    const target = e.target as HTMLElement;
    const menuIndex = menus.findIndex((m) => m.contains(target));
    if (menuIndex < 0) return;
    const menu = menus[menuIndex]!;
    const move = menuKey(e.key, target === titleOf(menu));
    if (!move || e.ctrlKey || e.altKey || e.metaKey) return;
    e.preventDefault();
    e.stopPropagation();
    if (move.kind === "leave") {
      leave();
    } else if (move.kind === "activate") {
      target.click();
    } else if (move.kind === "menu") {
      const to = move.step === 0 ? (e.key === "End" ? menus.length - 1 : 0) : wrapIndex(menuIndex, move.step, menus.length);
      focusTitle(to);
      if (move.into === "first") itemsOf(menus[to]!)[0]?.focus();
    } else {
      const items = itemsOf(menu);
      const at = items.indexOf(target);
      const index =
        move.to === "first" ? 0 : move.to === "last" ? items.length - 1 : wrapIndex(at, move.to === "next" ? 1 : -1, items.length);
      items[index]?.focus();
    }
  });

  return {
    openFirst() {
      const active = document.activeElement;
      if (!bar.contains(active)) origin = active instanceof HTMLElement && active !== document.body ? active : null;
      focusTitle(0);
    },
    leave,
    hasFocus: () => bar.contains(document.activeElement),
  };
}
