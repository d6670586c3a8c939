// @vitest-environment jsdom
// The question before closing while a cover or a print runs, on the page's
// own markup and dialog.
import { beforeEach, describe, expect, it } from "vitest";

import { CLOSE_QUESTIONS, initCloseQuestion } from "../../src/shell/close_question";
import { askQuestion, closeOneOnEscape, isShown } from "../../src/shell/dialogs";
import { RunningWork } from "../../src/shell/running_work";
import { mountPageMarkup, settle } from "../support/fixtures";

let work: RunningWork;

function click(id: string): void {
  document.getElementById(id)!.click();
}

function questionText(): string {
  return document.getElementById("questionText")!.textContent ?? "";
}

/** A fresh window-like target, so that listeners of earlier tests do not answer. */
function start(): EventTarget & { __quarvelAskClose?: () => Promise<boolean> } {
  mountPageMarkup();
  work = new RunningWork();
  const win = new EventTarget() as EventTarget & { __quarvelAskClose?: () => Promise<boolean> };
  initCloseQuestion({ running: () => work.running(), ask: askQuestion }, win as unknown as Window);
  return win;
}

function leave(win: EventTarget): Event {
  const e = new Event("beforeunload", { cancelable: true });
  win.dispatchEvent(e);
  return e;
}

beforeEach(() => {
  document.body.innerHTML = "";
});

describe("closing the window", () => {
  it("closes at once when nothing runs, without a question", async () => {
    const win = start();
    await expect(win.__quarvelAskClose!()).resolves.toBe(true);
    expect(isShown("modalQuestion")).toBe(false);
    expect(leave(win).defaultPrevented).toBe(false);
  });

  it("asks while a cover is made: 계속 작업 keeps the window, 닫기 closes it", async () => {
    const win = start();
    const done = work.begin("cover");
    const first = win.__quarvelAskClose!();
    await settle();
    expect(isShown("modalQuestion")).toBe(true);
    expect(questionText()).toBe(CLOSE_QUESTIONS.cover);
    const label = (id: string) => document.getElementById(id)!.textContent;
    expect([label("questionTitle"), label("btnQuestionNo"), label("btnQuestionYes")]).toEqual(["창 닫기", "계속 작업", "닫기"]);
    expect(document.activeElement?.id).toBe("btnQuestionNo");
    click("btnQuestionNo");
    await expect(first).resolves.toBe(false);
    expect(isShown("modalQuestion")).toBe(false);

    const second = win.__quarvelAskClose!();
    await settle();
    click("btnQuestionYes");
    await expect(second).resolves.toBe(true);
    expect(isShown("modalQuestion")).toBe(false);

    done();
    await expect(win.__quarvelAskClose!()).resolves.toBe(true);
  });

  it("names the print while only a print runs, and Escape keeps the window", async () => {
    const win = start();
    work.begin("print");
    const answer = win.__quarvelAskClose!();
    await settle();
    expect(questionText()).toBe(CLOSE_QUESTIONS.print);
    expect(closeOneOnEscape()).toBe(true);
    await expect(answer).resolves.toBe(false);
    expect(isShown("modalQuestion")).toBe(false);
  });

  it("answers a second close request while the question is open with the same answer", async () => {
    const win = start();
    work.begin("cover");
    const a = win.__quarvelAskClose!();
    const b = win.__quarvelAskClose!();
    await settle();
    click("btnQuestionYes");
    await expect(Promise.all([a, b])).resolves.toEqual([true, true]);
  });

  it("holds a browser tab that is left while work runs, and only then", () => {
    const win = start();
    const done = work.begin("cover");
    expect(leave(win).defaultPrevented).toBe(true);
    done();
    expect(leave(win).defaultPrevented).toBe(false);
  });
});

describe("keeping the work on closing", () => {
  it("keeps it before the window may go, and not when the user stays", async () => {
    mountPageMarkup();
    work = new RunningWork();
    const win = new EventTarget() as EventTarget & { __quarvelAskClose?: () => Promise<boolean> };
    const order: string[] = [];
    initCloseQuestion(
      {
        running: () => work.running(),
        ask: askQuestion,
        beforeClose: async () => {
          await settle();
          order.push("kept");
        },
      },
      win as unknown as Window,
    );
    // Nothing runs: kept first, then the answer.
    await win.__quarvelAskClose!().then((may) => order.push(`may close: ${may}`));
    expect(order).toEqual(["kept", "may close: true"]);

    const done = work.begin("print");
    const staying = win.__quarvelAskClose!();
    await settle();
    click("btnQuestionNo");
    await expect(staying).resolves.toBe(false);
    expect(order).toEqual(["kept", "may close: true"]);
    done();
  });
});
