// The frame in a real browser against the browser host: start-up, menus,
// shortcuts, splitters, dialogs and Escape, toasts, title bar colours, and
// the host's refusal of requests without the token or with a foreign Host.
import { request as httpRequest } from "node:http";
import type { BrowserContext, Page } from "playwright-core";
import { beforeAll, beforeEach, describe, expect, it } from "vitest";
import { waitForExit, type Host } from "./harness";
import { useBrowserSession } from "./session";

const session = useBrowserSession();
let host: Host;
let context: BrowserContext;
let page: Page;
const titleBarCalls: unknown[][] = [];

// Pages of one browser context share their local storage.
async function openPage(): Promise<Page> {
  const p = await context.newPage();
  p.on("request", (r) => {
    if (r.url().endsWith("/rpc/SetTitleBarColors")) titleBarCalls.push(JSON.parse(r.postData() ?? "[]"));
  });
  await p.goto(host.url);
  await p.waitForSelector("body[data-state=ready]", { timeout: 20_000 });
  return p;
}

beforeAll(async () => {
  // The second dialog answer names a file that does not exist: adding it fails.
  host = await session.fileHost({ dialogs: [["/nonexistent/없는 원고.pdf"]] });
  context = await session.fileContext({ viewport: { width: 1200, height: 860 } });
  page = await openPage();
});

beforeEach(async () => {
  await page.mouse.move(1, 500);
  await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
});

describe("start-up", () => {
  it("ends in the ready state with the frame shown", async () => {
    expect(await page.evaluate(() => document.body.classList.contains("starting"))).toBe(false);
    for (const id of ["menubar", "top-fixed-bar", "workArea", "footer"]) {
      expect(await page.isVisible(`#${id}`)).toBe(true);
    }
    expect(await page.textContent(".footer-publisher")).toBe("Ostrel");
    const titles = await page.$$eval(".card-title", (els) => els.map((e) => e.textContent));
    expect(titles).toEqual(["원고 파일", "페이지 목록", "표지 미리보기", "설정", "고급 설정"]);
    expect(await page.isVisible("#advancedBody")).toBe(false); // advanced section starts collapsed
  });

  it("sends the menu bar's colours to the title bar", async () => {
    await expect.poll(() => titleBarCalls.length, { timeout: 5_000 }).toBeGreaterThan(0);
    expect(titleBarCalls[0]).toEqual(["#f7f9fc", "#273342"]);
  });
});

describe("menus", () => {
  it("open on hover with their items and shortcuts", async () => {
    expect(await page.isVisible("#menuOpenPdf")).toBe(false);
    await page.hover("#menuFile .menu-title");
    expect(await page.isVisible("#menuOpenPdf")).toBe(true);
    const items = await page.$$eval("#menuFile .menu-item", (els) =>
      els.map((e) => [e.querySelector("span")!.textContent, e.querySelector("kbd")!.textContent]),
    );
    expect(items).toEqual([
      ["새 작업", "Ctrl+N"],
      ["원고 PDF 가져오기", "Ctrl+O"],
      ["표지 인쇄…", "Ctrl+Shift+P"],
      ["템플릿 만들기", ""],
      ["종료", "Alt+F4"],
    ]);
  });

  it("open on keyboard focus; help items answer Enter", async () => {
    await page.focus("#menuHelpMenu .menu-title");
    expect(await page.isVisible("#menuUsageTour")).toBe(true);
    await page.keyboard.press("ArrowDown");
    expect(await page.evaluate(() => document.activeElement?.id)).toBe("menuHelp");
    await page.keyboard.press("Enter");
    expect(await page.isVisible("#modalHelp")).toBe(true);
    await page.keyboard.press("Escape");
    expect(await page.isVisible("#modalHelp")).toBe(false);
  });
});

describe("shortcuts and dialogs", () => {
  it("F1 opens help from inside a text field; Escape closes it and focus returns", async () => {
    await page.click("#advancedHeader");
    // A field of the output settings: set cards are drawn anew, and their fields with them.
    const field = page.locator("#txtPaperW");
    await field.focus();
    await page.keyboard.press("F1");
    expect(await page.isVisible("#modalHelp")).toBe(true);
    expect(await page.evaluate(() => document.activeElement?.id)).toBe("btnHelpClose");
    expect(await page.getAttribute("#helpFrame", "src")).toBe("help.html");
    await page.keyboard.press("Escape");
    expect(await page.isVisible("#modalHelp")).toBe(false);
    // Back in the field it came from.
    expect(await field.evaluate((f) => f === document.activeElement)).toBe(true);
    await page.click("#advancedHeader");
  });

  it("Escape closes one dialog at a time in its order", async () => {
    await page.evaluate(() => {
      for (const id of ["modalCropMark", "modalHelp"]) document.getElementById(id)!.classList.remove("hidden");
    });
    await page.keyboard.press("Escape");
    expect(await page.isVisible("#modalHelp")).toBe(false);
    expect(await page.isVisible("#modalCropMark")).toBe(true);
    await page.keyboard.press("Escape");
    expect(await page.isVisible("#modalCropMark")).toBe(false);
    await page.keyboard.press("Escape"); // nothing left: no error
  });

  it("Ctrl+wheel zoom is suppressed", async () => {
    const prevented = await page.evaluate(() => {
      const e = new WheelEvent("wheel", { ctrlKey: true, deltaY: -100, cancelable: true, bubbles: true });
      return !document.body.dispatchEvent(e);
    });
    expect(prevented).toBe(true);
  });

  it("Ctrl+O adds files by dialog; a failing file shows an error toast that goes away", async () => {
    const dialogCalls: string[] = [];
    const count = (r: { url(): string }) => {
      if (r.url().includes("/rpc/SelectPdfFiles")) dialogCalls.push(r.url());
    };
    page.on("request", count);
    // The dialog script holds one answer: neither of these may use it.
    await page.evaluate(() => document.getElementById("modalCropMark")!.classList.remove("hidden"));
    await page.keyboard.press("Control+o"); // a dialog is open
    await page.keyboard.press("Escape");
    await page.click("#advancedHeader");
    await page.locator("#workArea input[type=text], #workArea input:not([type])").first().focus();
    await page.keyboard.press("Control+o"); // inside a text field
    await page.click("#advancedHeader");

    await page.keyboard.press("Control+o");
    const toast = page.locator("#toastStack .toast.error").first();
    await toast.waitFor({ timeout: 10_000 });
    page.off("request", count);
    // Only the last Ctrl+O asked for the dialog.
    expect(dialogCalls).toHaveLength(1);
    // After the slide-in.
    await toast.evaluate((el) => Promise.all(el.getAnimations().map((a) => a.finished)));
    const style = await toast.evaluate((el) => {
      const s = getComputedStyle(el);
      const r = el.getBoundingClientRect();
      return { bg: s.backgroundColor, color: s.color, right: window.innerWidth - r.right, maxWidth: s.maxWidth };
    });
    expect(style.bg).toBe("rgb(223, 90, 90)");
    expect(style.color).toBe("rgb(255, 255, 255)");
    expect(style.maxWidth).toBe("320px");
    expect(Math.round(style.right)).toBe(12);
    expect(await toast.textContent()).toContain("없는 원고.pdf");
    // A click on the toast reaches whatever lies beneath it.
    const beneath = await toast.evaluate((el) => {
      const r = el.getBoundingClientRect();
      const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
      return hit === null || !el.contains(hit);
    });
    expect(beneath).toBe(true);
    await toast.waitFor({ state: "detached", timeout: 6_000 });
  });
});

describe("splitters", () => {
  async function box(sel: string) {
    return (await page.locator(sel).boundingBox())!;
  }

  it("keep the left pane within its limits and store the layout", async () => {
    const splitter = await box("#splitterCol");
    const work = await box("#workArea");
    await page.mouse.move(splitter.x + 3, splitter.y + 50);
    await page.mouse.down();
    await page.mouse.move(5, splitter.y + 50, { steps: 4 });
    expect((await box("#leftPane")).width).toBe(220);
    await page.mouse.move(work.x + work.width - 5, splitter.y + 50, { steps: 4 });
    expect((await box("#leftPane")).width).toBe(Math.round(work.width - 260));
    await page.mouse.move(work.x + 8 + 350, splitter.y + 50, { steps: 4 });
    await page.mouse.up();
    expect((await box("#leftPane")).width).toBe(350);

    const row = await box("#splitterRow");
    await page.mouse.move(row.x + 50, row.y + 3);
    await page.mouse.down();
    await page.mouse.move(row.x + 50, row.y + 60, { steps: 4 });
    await page.mouse.up();
    const stored = JSON.parse((await page.evaluate(() => localStorage.getItem("quarvel_layout_v2")))!);
    expect(stored.colLeft).toBe(350);
    expect(stored.rowFile).toBeGreaterThan(150);

    // A new page of the same site starts with the stored layout.
    const again = await openPage();
    expect((await again.locator("#leftPane").boundingBox())!.width).toBe(350);
    await again.close();
  });
});

describe("make-cover guard", () => {
  it("stops the click and tells the user when the backend cannot make covers", async () => {
    const p = await context.newPage();
    // A backend that offers no operations at all.
    await p.route("**/operations?*", (r) => r.fulfill({ body: "[]", contentType: "application/json" }));
    const makeCalls: string[] = [];
    p.on("request", (r) => {
      if (r.url().includes("/rpc/MakeCover")) makeCalls.push(r.url());
    });
    await p.goto(host.url);
    await p.waitForSelector("body[data-state=ready]");
    await p.waitForSelector("#btnMakeCover[data-guard=on]");
    await p.click("#btnMakeCover");
    const notice = p.locator("#backendNotice.shown");
    await notice.waitFor({ timeout: 2_000 });
    expect(await notice.textContent()).toContain("다시 시작");
    await notice.waitFor({ state: "detached", timeout: 7_000 }); // gone after 5 s
    // Had the click gone through, its request would have been sent by now.
    expect(makeCalls).toEqual([]);
    await p.close();
  });
});

// Raw HTTP, so that the Host header can be anything.
function raw(path: string, headers: Record<string, string>, method = "GET"): Promise<number> {
  return new Promise((ok, fail) => {
    const req = httpRequest({ host: "127.0.0.1", port: host.port, path, method, headers }, (res) => {
      res.resume();
      ok(res.statusCode ?? 0);
    });
    req.on("error", fail);
    req.end(method === "POST" ? "[]" : undefined);
  });
}

describe("the browser host's door", () => {
  it("refuses requests without the token or with a foreign Host, and does nothing", async () => {
    const local = `127.0.0.1:${host.port}`;
    expect(await raw("/", { Host: local })).toBe(403);
    expect(await raw("/?token=wrong", { Host: local })).toBe(403);
    expect(await raw(`/?token=${host.token}`, { Host: "evil.example" })).toBe(403);
    expect(await raw(`/?token=${host.token}`, { Host: `localhost:${host.port}` })).toBe(200);
    // A quit request through a foreign Host is refused and the host lives on.
    expect(await raw("/rpc/window:quit", { Host: "evil.example", "X-Quarvel-Token": host.token }, "POST")).toBe(403);
    expect(await raw("/rpc/window:quit", { Host: local }, "POST")).toBe(403);
    expect(await raw("/rpc/GetAppID", { Host: local, "X-Quarvel-Token": host.token }, "POST")).toBe(200);
  });

  it("answers a call with wrong arguments with a message", async () => {
    const r = await page.evaluate(async () => {
      const res = await fetch("rpc/CalcThickness", { method: "POST", body: '["x"]' });
      return res.json();
    });
    expect(r.ok).toBe(false);
    expect(r.error).toMatch(/^CalcThickness: /);
  });

  it("quits through the menu", async () => {
    await page.hover("#menuFile .menu-title");
    await page.click("#menuExit");
    expect(await waitForExit(host.process, 10_000)).toBe(0);
  });
});
