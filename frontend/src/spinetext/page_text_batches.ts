// Gathers the page-text reads asked together into batches: every
// "ReadPageText" call made in one turn of the event loop goes to the backend
// as one "ReadPageTexts" call, which reads the pages in parallel, so that the
// fronts of hundreds of sets are not read one round trip after another.

import type { CallBackend } from "./read_front";

/** Pages per ReadPageTexts call; the batches of one turn are sent at once. */
const PAGES_PER_BATCH = 256;

interface Waiting {
  path: string;
  pageNo: number;
  resolve: (page: unknown) => void;
  reject: (err: unknown) => void;
}

function isFailure(x: unknown): x is { error: string } {
  return !!x && typeof x === "object" && typeof (x as { error?: unknown }).error === "string";
}

/** `call` with its ReadPageText calls gathered into ReadPageTexts batches; other calls pass through. */
export function batchPageTextCalls(call: CallBackend, perBatch = PAGES_PER_BATCH): CallBackend {
  let waiting: Waiting[] = [];

  const send = async (batch: Waiting[]) => {
    try {
      const answers = await call("ReadPageTexts", batch.map((w) => [w.path, w.pageNo]));
      if (!Array.isArray(answers) || answers.length !== batch.length) throw new Error("ReadPageTexts: 답의 수가 맞지 않습니다");
      batch.forEach((w, i) => (isFailure(answers[i]) ? w.reject(new Error(answers[i].error)) : w.resolve(answers[i])));
    } catch (err) {
      for (const w of batch) w.reject(err);
    }
  };

  const flush = () => {
    const all = waiting;
    waiting = [];
    for (let i = 0; i < all.length; i += perBatch) void send(all.slice(i, i + perBatch));
  };

  return (name, ...args) => {
    if (name !== "ReadPageText") return call(name, ...args);
    return new Promise((resolve, reject) => {
      if (waiting.length === 0) queueMicrotask(flush);
      waiting.push({ path: String(args[0]), pageNo: Number(args[1]) || 1, resolve, reject });
    });
  };
}
