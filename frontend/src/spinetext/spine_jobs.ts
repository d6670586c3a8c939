// Typeset spines for cover sets: one backend job per set, made from the
// text on the set's front page, and the automatic pass that runs them for
// every set before a cover is made or printed.

import { errorText } from "../backend";
import { readNumber } from "../model/read_number";
import { roundTenth } from "../model/thickness";
import type { FrontText, PageRef, SetRecord } from "../model/types";
import { isBlankPage } from "../model/types";
import { hasFrontText } from "./front_text";
import { currentFrontText, rememberFrontText } from "../model/front_text_owner";
import { pageKey } from "../model/page_identity";
import { fillFrontsFromPages } from "../sets/front_fill";

/** What the spine jobs need from the rest of the interface. */
export interface SpineJobHost {
  /** The live sets list (jobs write into its records). */
  sets(): SetRecord[];
  /** The page list. */
  pages(): readonly PageRef[];
  freshSet(): SetRecord;
  /** The bleed field's text. */
  bleedText(): string;
  call(name: string, ...args: unknown[]): Promise<unknown>;
  /** The front text of a page, null when it holds none; rejects when the page cannot be read. */
  readFrontText(front: PageRef): Promise<FrontText | null>;
  /** The notices of some sets changed: their cards are to be drawn again. */
  noticesChanged?(): void;
}

/** The answer of GenerateSpineFromText. */
interface TypesetSpine {
  filePath?: string;
  pageNo?: number;
  widthMM?: number;
  heightMM?: number;
  label?: string;
}

const SPINE_MARGIN_MM = 20;

/** The notices a set card shows when its front gave no text for a typeset spine. */
export const NO_FRONT_TEXT_NOTICE = "앞면에서 책등에 넣을 글자를 찾지 못해 책등이 비어 있습니다";
export const UNREADABLE_FRONT_NOTICE = "앞면의 글자를 읽지 못해 책등이 비어 있습니다";

/** Notices that arrive close together are drawn in one redraw. */
const NOTICE_REDRAW_MS = 50;

/** What a typeset spine is made from; a spine is current while this stays the same. */
interface SpineRequest {
  title: string;
  subtitle: string;
  date: string;
  organization: string;
  widthMM: number;
  heightMM: number;
  bleedMM: number;
  marginMM: number;
}

interface RunningJob {
  token: symbol;
  /** Settles with whether the job ran to its end. */
  done: Promise<boolean>;
}

export class SpineJobs {
  /** Set index → the newest job running for that set. */
  private readonly running = new Map<number, RunningJob>();
  /** Typeset spine page → the request it was made from. */
  private readonly madeFrom = new WeakMap<PageRef, string>();
  /** Set → why its front gave no text, and which front that was. */
  private readonly notices = new WeakMap<SetRecord, { front: string; text: string }>();
  private redrawTimer: ReturnType<typeof setTimeout> | null = null;

  constructor(private readonly host: SpineJobHost) {}

  isRunning(index: number): boolean {
    return this.running.has(index);
  }

  /**
   * What the set's card says about its spine: why no spine could be typeset
   * from its present front while the spine slot stays empty; null otherwise.
   */
  notice(set: SetRecord): string | null {
    const n = this.notices.get(set);
    if (!n || !set.front || set.spine || pageKey(set.front) !== n.front) return null;
    return n.text;
  }

  private setNotice(set: SetRecord, front: PageRef, text: string | null): void {
    const before = this.notices.get(set);
    if (text === null) {
      if (!before) return;
      this.notices.delete(set);
    } else {
      const key = pageKey(front);
      if (before && before.front === key && before.text === text) return;
      this.notices.set(set, { front: key, text });
    }
    if (!this.host.noticesChanged || this.redrawTimer !== null) return;
    this.redrawTimer = setTimeout(() => {
      this.redrawTimer = null;
      this.host.noticesChanged?.();
    }, NOTICE_REDRAW_MS);
  }

  /**
   * Makes the typeset spine of one set; true when a job ran to its end.
   * Without force, a job already running for the set is waited for, and
   * when its spine no longer fits the set's thickness or text (the user
   * changed them meanwhile) a new job is run; so once this resolves, the set
   * holds no stale typeset spine. A forced call starts a new job at once;
   * only the newest job of a set may place its spine.
   */
  async makeSpine(index: number, force: boolean): Promise<boolean> {
    const set = this.host.sets()[index];
    if (!set || !set.front) return false;
    if (set.spine && !set.spineAuto && !set.spine.isAutoSpine) return false;
    const width = roundTenth(Number(set.thickness) || 0);
    if (!(width > 0)) return false;
    const under = this.running.get(index);
    if (under && !force) {
      const ran = await under.done;
      if (this.host.sets()[index] !== set || this.isCurrent(set)) return ran;
      return this.makeSpine(index, false);
    }

    const token = Symbol(`spine ${index}`);
    const done = this.runJob(set, width, () => this.running.get(index)?.token === token).catch((err: unknown) => {
      console.warn("[spine] job failed:", err);
      return false;
    });
    this.running.set(index, { token, done });
    try {
      return await done;
    } finally {
      if (this.running.get(index)?.token === token) this.running.delete(index);
    }
  }

  /** Whether the set's spine is a typeset page made for its present thickness, text and bleed. */
  private isCurrent(set: SetRecord): boolean {
    const text = currentFrontText(set);
    if (!set.spine?.isAutoSpine || !set.front || !text) return false;
    const width = roundTenth(Number(set.thickness) || 0);
    return this.madeFrom.get(set.spine) === JSON.stringify(this.requestFor(set.front, width, text));
  }

  private requestFor(front: PageRef, width: number, text: FrontText): SpineRequest {
    return {
      title: text.title ?? "",
      subtitle: text.subtitle ?? "",
      date: text.date ?? "",
      organization: text.organization ?? "",
      widthMM: width,
      heightMM: front.heightMM > 0 ? front.heightMM : 297,
      bleedMM: readNumber(this.host.bleedText()) ?? 0,
      marginMM: SPINE_MARGIN_MM,
    };
  }

  /** One job; `newest` tells whether no later job for the set has started since. */
  private async runJob(set: SetRecord, width: number, newest: () => boolean): Promise<boolean> {
    const front = set.front!;
    let text = currentFrontText(set);
    if (!text) {
      if (isBlankPage(front)) return false;
      let read: FrontText | null;
      try {
        read = await this.host.readFrontText(front);
      } catch (err) {
        console.warn("[spine] front text not read:", front.filePath, err);
        this.setNotice(set, front, `${UNREADABLE_FRONT_NOTICE}: ${errorText(err)}`);
        return false;
      }
      this.setNotice(set, front, hasFrontText(read) ? null : NO_FRONT_TEXT_NOTICE);
      if (read) text = rememberFrontText(read, front);
    }
    if (!hasFrontText(text)) return false;
    set.autoSpineFields = text;
    set.spineAuto = true;
    set.rotate[1] = 0;
    const request = this.requestFor(front, width, text);
    try {
      const r = (await this.host.call("GenerateSpineFromText", request)) as TypesetSpine | null;
      if (!newest()) return false; // a later job for this set replaces this one
      if (r && r.filePath) {
        set.spine = {
          pageNo: r.pageNo || 1,
          filePath: r.filePath,
          widthMM: r.widthMM || width,
          heightMM: r.heightMM || request.heightMM,
          rotate: 0,
          label: r.label || "00001",
          isAutoSpine: true,
        };
        this.madeFrom.set(set.spine, JSON.stringify(request));
      }
    } catch (err) {
      console.warn("[spine] GenerateSpineFromText failed:", err);
    }
    return true;
  }

  /**
   * The set-making half of the automatic pass: while no set holds a page,
   * the page list becomes the sets' fronts (with `expand`, one set per
   * page). True when the sets changed.
   */
  prepareSets(expand: boolean): boolean {
    return fillFrontsFromPages(this.host.sets(), this.host.pages(), () => this.host.freshSet(), expand);
  }

  /** Makes the typeset spines of all sets at once; returns how many jobs ran. */
  async makeAll(force: boolean): Promise<number> {
    const sets = this.host.sets();
    const results = await Promise.all(sets.map((_, i) => this.makeSpine(i, force)));
    return results.filter(Boolean).length;
  }

  /** The automatic spine pass: sets prepared, then every spine made. Returns how many jobs ran. */
  async runPass(expand: boolean, force: boolean): Promise<number> {
    this.prepareSets(expand);
    return this.makeAll(force);
  }
}
