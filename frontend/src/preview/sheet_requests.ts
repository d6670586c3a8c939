// Asks the backend for the sheets of sets (MakeSetSheet), once per distinct
// request: rebuilding the cards, scrolling back or selecting a card finds the
// answer kept here; a changed thickness, page or output setting, or a source
// file read again in another version, is another request and so another sheet.

import type { CoverParams } from "../output/cover_request";
import type { SetRecord } from "../model/types";
import { fileVersion } from "../pages/file_versions";
import { readSetSheet, type SetSheet } from "./sheet_layout";

type Call = <T = unknown>(name: string, ...args: unknown[]) => Promise<T>;

/** Answers kept; the oldest asked for goes first. */
const KEPT = 300;

export class SheetRequests {
  private readonly kept = new Map<string, Promise<SetSheet>>();

  constructor(
    private readonly call: Call,
    /** The request of one set alone, as the cover would be made of it. */
    private readonly requestOf: (set: SetRecord) => Promise<CoverParams>,
  ) {}

  async sheet(set: SetRecord): Promise<SetSheet> {
    const request = await this.requestOf(set);
    const versions = [...request.coverPages, ...(request.flapPages ?? [])].map((item) => fileVersion(item.filePath));
    const key = JSON.stringify([request, versions]);
    let answer = this.kept.get(key);
    if (answer) {
      this.kept.delete(key);
    } else {
      answer = this.call<unknown>("MakeSetSheet", request, 0).then((raw) => {
        const sheet = readSetSheet(raw);
        if (!sheet) throw new Error("표지 미리보기 응답을 읽을 수 없습니다");
        return sheet;
      });
      // A failure is asked again next time.
      answer.catch(() => this.kept.delete(key));
    }
    this.kept.set(key, answer);
    if (this.kept.size > KEPT) this.kept.delete(this.kept.keys().next().value!);
    return answer;
  }
}
