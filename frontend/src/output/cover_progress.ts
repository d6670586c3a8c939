// What the progress dialog shows while the backend makes a cover, from its
// "cover:progress" events ({stage, done, total}), and the cancel of a cover
// that may not have reached the backend yet.

/** The page's text for a cover stopped by the user. */
export const COVER_CANCELLED = "표지 만들기를 취소했습니다";

interface StageShare {
  from: number;
  to: number;
  message: (done: number, total: number) => string;
}

// Each stage's part of the bar, in the order the backend runs them: the
// sets and the file take nearly all the time of a large cover.
const STAGES: Record<string, StageShare> = {
  sources: { from: 0, to: 4, message: () => "원본 파일 확인 중…" },
  spines: { from: 4, to: 10, message: () => "책등 준비 중…" },
  compose: { from: 10, to: 70, message: (done, total) => `세트 구성 중… (${done}/${total})` },
  write: { from: 70, to: 100, message: (done, total) => `표지 파일 저장 중… (${Math.round((done / total) * 100)}%)` },
};

interface CoverProgressView {
  percent: number;
  message: string;
}

/**
 * The bar's percentage and the message for one event; null for anything
 * that is not a report of a known stage. `from`..`to` is the part of the
 * bar the whole cover takes (all of it unless a longer task holds the bar).
 */
export function coverProgressView(payload: unknown, from = 0, to = 100): CoverProgressView | null {
  const p = payload !== null && typeof payload === "object" ? (payload as Record<string, unknown>) : {};
  const stage = typeof p.stage === "string" ? STAGES[p.stage] : undefined;
  if (!stage) return null;
  const num = (v: unknown) => (typeof v === "number" && Number.isFinite(v) && v >= 0 ? v : 0);
  const total = Math.max(num(p.total), 1);
  const done = Math.min(num(p.done), total);
  const withinCover = stage.from + ((stage.to - stage.from) * done) / total;
  return { percent: from + ((to - from) * withinCover) / 100, message: stage.message(done, total) };
}

/**
 * The user's cancel of one cover call. Asked before the call is sent, it
 * keeps the call from being sent; asked while it runs, it tells the backend,
 * and tells it again with the call's first progress report, in case the cancel
 * overtook the call on its way.
 */
export class CoverCancel {
  private asked = false;
  private isSent = false;
  private repeated = false;

  constructor(private readonly tell: () => void) {}

  get requested(): boolean {
    return this.asked;
  }

  /** True once the call went to the backend. */
  get sent(): boolean {
    return this.isSent;
  }

  request(): void {
    if (this.asked) return;
    this.asked = true;
    if (this.isSent) this.tell();
  }

  /** The call goes to the backend now. */
  sending(): void {
    this.isSent = true;
  }

  /** A progress report of the running call arrived. */
  progressed(): void {
    if (this.asked && this.isSent && !this.repeated) {
      this.repeated = true;
      this.tell();
    }
  }
}
