// Start-up of the interface. The frame runs at once; the start-up sequence
// then brings up each area in a fixed order and leaves the starting state.
// Areas add their init calls at the numbered steps below.
import "./styles/frame.css";
import { bus } from "./bus";
import { connectBackend } from "./backend";
import { frameElements } from "./dom";
import { initFrame } from "./shell/frame";
import { blockDefaultFileDrops } from "./shell/menus";
import { leaveStartingState } from "./shell/starting";
import { showToast } from "./toast";
import "./styles/working_area.css";
import { pagesElements, setsElements } from "./dom";
import { initPagesArea, listenForFileDrops, renderFiles, renderPages } from "./pages/pages_area";
import { drawSets, initSetsArea, initToolbarDefaults } from "./sets/sets_area";
import { bulkElements, outputElements } from "./dom";
import { initBulkArea } from "./bulk/bulk_wiring";
import { initOutputArea } from "./output/output_wiring";
import { initSpineText } from "./spinetext/spinetext_area";

async function startUp(): Promise<void> {
  connectBackend();
  const frame = frameElements();
  initFrame(frame, bus);

  // 1. Toolbar defaults and their paper select (sets), the bulk dialog's
  //    paper select (bulk).
  const setsEls = setsElements();
  initToolbarDefaults(setsEls.selDefaultPrintSide, setsEls.selDefaultPaper);

  // 2. Bind every control, menu command and shortcut of the areas; subscribe
  //    to "print:progress"; register the tour's hooks.
  initPagesArea(pagesElements());
  initSetsArea(setsEls);
  const spineJobs = initSpineText();
  const output = initOutputArea(outputElements(), bus, spineJobs);
  initBulkArea(bulkElements(), spineJobs);

  // 3. Operating-system file drops (pages); the web view itself never opens
  //    dragged files.
  blockDefaultFileDrops();
  listenForFileDrops();

  // 4. Combiner hand-overs ("pdf-combiner:apply").

  // 5. Rubber-band selection of the page list (pages), the preview's drop
  //    target (sets).

  // 6. Render the file list, the page list and the cover sets.
  renderFiles();
  renderPages();
  drawSets();

  // 7. Load the application configuration into the output controls (output).
  await output.loadConfig();

  // 8. Leave the starting state, then: render the sets again, apply a held
  //    combiner request, start the tour's first-launch check.
  leaveStartingState(bus);
  drawSets();

  // 9. Silent update check.
}

function start(): void {
  startUp().catch((err: unknown) => {
    // The interface must never stay hidden behind the starting state.
    console.error("start-up failed", err);
    leaveStartingState(bus);
    showToast(`시작 중 오류가 발생했습니다: ${String(err)}`, "error");
  });
}

if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", start);
else start();
