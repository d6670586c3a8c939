// The guided tour "기본 사용 방법": started from the help menu, by the card's
// "다시 보기" and by itself on the first launch on a machine; closed by
// "닫기", Escape or a click on the full dim; stepped with "이전", "다음" and
// the arrow keys.

import "../styles/tour.css";
import { registerAction } from "../actions";
import type { Bus } from "../bus";
import type { BulkDialog } from "../bulk/bulk_dialog";
import { thicknessRule } from "../model/thickness";
import type { SetRecord } from "../model/types";
import type { KeyValueStore } from "../settings/preferences";
import { setDialogCloser } from "../shell/dialogs";
import { isStarting } from "../shell/starting";
import { DemoSets, type DemoTarget } from "./demo_sets";
import { buildTourLayer } from "./layer";
import { Narration } from "./narration";
import type { TourTargets } from "./targets";
import { Tour } from "./tour";

interface TourElements extends TourTargets {
  tourLayer: HTMLElement;
}

/** What the tour calls: the backend, the cover sets and the bulk dialog. */
interface TourServices {
  call(name: string, ...args: unknown[]): Promise<unknown>;
  hasOperation(name: string): boolean;
  store: KeyValueStore | null;
  sets(): SetRecord[];
  selected(): number;
  /** Replaces the sets and the selected set and draws them. */
  showSets(sets: SetRecord[], selected: number): void;
  freshSet(): SetRecord;
  bulk: BulkDialog;
}

interface TourArea {
  start(): void;
  close(): void;
  isShown(): boolean;
}

function demoTarget(s: TourServices): DemoTarget {
  return {
    sets: s.sets,
    selected: s.selected,
    showSets: s.showSets,
    freshSet: s.freshSet,
    workingRows: () => s.bulk.state()?.rows ?? null,
    setWorkingRows: (rows, focused) => s.bulk.setWorkingRows(rows, focused),
    pageCountField: (row) => s.bulk.pageCountField(row),
    recomputeRow: (row) => s.bulk.recomputeRow(row),
    closeDisplayOnly: () => {
      if (s.bulk.isDisplayOnly()) s.bulk.close();
    },
  };
}

/** The first launch: when the interface is ready and the backend has no launched marker. */
function startOnFirstLaunch(bus: Bus, tour: Tour, call: TourServices["call"]): void {
  bus.on("app:ready", () => {
    if (tour.isShown()) return;
    void call("HasLaunchedBefore")
      .then((v) => v === true)
      .catch(() => false)
      .then((launched) => {
        if (launched) return;
        requestAnimationFrame(() =>
          window.setTimeout(() => {
            if (!tour.isShown() && !isStarting()) tour.start();
          }, 400),
        );
      });
  });
}

export function initTour(el: TourElements, bus: Bus, services: TourServices): TourArea {
  const parts = buildTourLayer(el.tourLayer);
  const narration = new Narration({
    call: services.call,
    hasOperation: services.hasOperation,
    store: services.store,
    tourShown: () => tour.isShown(),
  });
  const demo = new DemoSets(demoTarget(services), (r) => thicknessRule(r.pageCount, r.paperKey, r.printSide));
  const tour: Tour = new Tour({ parts, targets: el, bulk: services.bulk, demo, narration });

  registerAction("usageTour", () => tour.start());
  registerAction("tourPrev", () => tour.prev());
  registerAction("tourNext", () => tour.next());
  setDialogCloser("tour", () => tour.close());
  parts.prev.addEventListener("click", () => tour.prev());
  parts.next.addEventListener("click", () => tour.next());
  parts.voice.addEventListener("click", () => tour.toggleNarration());
  parts.replay.addEventListener("click", () => tour.start());
  parts.close.addEventListener("click", () => tour.close());
  // The full dim closes the tour; it is shown only while nothing is highlighted.
  parts.dim.addEventListener("click", () => tour.close());
  startOnFirstLaunch(bus, tour, services.call);
  // Work from outside closes the tour first, which puts the user's own sets back.
  bus.on("app:end-open", () => {
    if (tour.isShown()) tour.close();
  });

  return { start: () => tour.start(), close: () => tour.close(), isShown: () => tour.isShown() };
}
