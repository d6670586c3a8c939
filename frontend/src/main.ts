// Start-up of the interface. The frame runs at once; the start-up sequence
// then brings up each area in a fixed order and leaves the starting state.
// Every area receives its elements, the bus and the services it calls here,
// and nowhere else.
import "./styles/frame.css";
import "./styles/working_area.css";
import { bus } from "./bus";
import {
  call,
  connectBackend,
  errorText,
  hasOperation,
  hostKind,
  on,
  onConnected,
  onCoverNotOpened,
  onFilesDropped,
  onFilesOpened,
  takeOpenedFiles,
  uploadFile,
} from "./backend";
import { bulkElements, frameElements, outputElements, pagesElements, paperElements, preflightElements, printElements, setsElements, spineElements, templateElements, tourElements } from "./dom";
import { initPaperDialog, loadPaperLibrary, offerDocumentStocks } from "./papers/paper_dialog";
import { papers } from "./model/paper";
import { initSpineSpec, type SpineSpecArea } from "./spinemakeup/spinemakeup_area";
import { initBulkDialog } from "./bulk/bulk_dialog";
import { initCompanions } from "./companions/companions_area";
import { buildCoverRequest } from "./output/cover_request";
import { initOutput, type OutputArea } from "./output/output_area";
import { initMakeTemplate } from "./output/make_template";
import { initPagesArea, type PagesArea } from "./pages/pages_area";
import { SheetRequests } from "./preview/sheet_requests";
import { initPrintFlow } from "./print/print_flow";
import { ProgressDialog } from "./print/progress_dialog";
import { initCloseQuestion } from "./shell/close_question";
import { askQuestion } from "./shell/dialogs";
import { runningWork } from "./shell/running_work";
import { initSetsArea, type SetsArea } from "./sets/sets_area";
import { initPreflight } from "./preflight/preflight_dialog";
import { preferenceStore } from "./settings/preferences";
import { takeKeptWork, WorkKeeper } from "./settings/work_keeper";
import { initSettingsDocuments, type SettingsDocuments } from "./settings/settings_area";
import { initFrame } from "./shell/frame";
import { initOpenedFiles } from "./shell/opened_files";
import { blockDefaultFileDrops, onPageFileDrop } from "./shell/menus";
import { isStarting, leaveStartingState } from "./shell/starting";
import { showStartNotices } from "./shell/start_notices";
import { initSpineText, type SpineText } from "./spinetext/spinetext_area";
import { showToast } from "./toast";
import { initTour } from "./tour/tour_area";

// Keeps the work between runs; there once the kept work is back.
let keeper: WorkKeeper | null = null;

interface Areas {
  pages: PagesArea;
  sets: SetsArea;
  spines: SpineText;
  output: OutputArea;
  settings: SettingsDocuments;
  spineSpec: SpineSpecArea;
}

/**
 * Brings up the working areas. They call each other only through the
 * services given here; a service is used only after start-up, when every
 * area exists.
 */
function initAreas(): Areas {
  const areas = {} as Areas;
  const preflight = initPreflight(preflightElements(), call, bus);
  // A set's preview is its own cover sheet: the request of that set alone.
  const sheets = new SheetRequests(call, (set) =>
    buildCoverRequest({
      sets: [{ ...set }],
      fields: areas.output.fieldValues(),
      config: areas.output.heldConfig(),
      freshSet: () => areas.sets.freshSet(),
      readFrontText: async () => null,
    }),
  );
  areas.pages = initPagesArea(pagesElements(), {
    call,
    upload: uploadFile,
    clearFileFromSets: (path) => areas.sets.clearFile(path),
    drawSets: () => areas.sets.draw(),
    placePage: (page) => areas.sets.placePage(page),
  });
  areas.sets = initSetsArea(setsElements(), bus, {
    pages: () => areas.pages.state.pages,
    selectedPages: () => areas.pages.selectedPages(),
    clearPageSelection: () => areas.pages.clearSelection(),
    makeSpine: (index, forced) => areas.spines.jobs.makeSpine(index, forced),
    spineNotice: (set) => areas.spines.jobs.notice(set),
    sheet: (set) => sheets.sheet(set),
    editSpine: (i) => areas.spineSpec.editSet(i),
  });
  initPaperDialog(paperElements(), call, papers);
  areas.spineSpec = initSpineSpec(spineElements(), {
    sets: () => areas.sets.state.sets,
    redrawSets: () => areas.sets.draw(true),
    remakeSpine: (i) => void areas.spines.jobs.makeSpine(i, true).then((ran) => ran && areas.sets.draw(true)),
  });
  areas.spines = initSpineText({
    sets: () => areas.sets.state.sets,
    pages: () => areas.pages.state.pages,
    freshSet: () => areas.sets.freshSet(),
    bleedText: () => areas.output.fieldValues().bleed,
    call,
    noticesChanged: () => areas.sets.draw(true),
  });
  // One progress dialog for "표지 만들기" and printing.
  const progress = new ProgressDialog(printElements());
  areas.output = initOutput(outputElements(), bus, {
    call,
    sets: () => areas.sets.state.sets,
    freshSet: () => areas.sets.freshSet(),
    prepareSpineSets: (expand) => areas.spines.jobs.prepareSets(expand),
    makeSpines: (force) => areas.spines.jobs.makeAll(force),
    redrawSets: (keepScroll) => areas.sets.draw(keepScroll),
    readFrontText: (set) => areas.spines.readPageFrontText(set.front),
    preflight: (request, beforeAsking) => preflight.confirm(request, beforeAsking),
    progress,
    on,
  });
  initMakeTemplate(templateElements(), {
    call,
    sets: () => areas.sets.state.sets,
    freshSet: () => areas.sets.freshSet(),
    buildRequest: () => areas.output.buildRequest(),
  });
  const bulk = initBulkDialog(bulkElements(), {
    sets: () => areas.sets.state.sets,
    selected: () => areas.sets.state.selected,
    defaults: () => areas.sets.state.defaults,
    defaultThickness: () => areas.sets.state.defaultThickness,
    commit(sets, selected, defaultThickness) {
      Object.assign(areas.sets.state, { sets, selected, defaultThickness });
    },
    redrawSets: (keepScroll) => areas.sets.draw(keepScroll),
    runSpinePass: (expand, force) => areas.spines.jobs.runPass(expand, force),
    editSpine: (n, row, applied) => areas.spineSpec.editRow(n, row, applied),
  }, bus);
  areas.settings = initSettingsDocuments({
    call,
    sets: areas.sets,
    pages: areas.pages,
    output: areas.output,
    ask: askQuestion,
    keepWork: () => void keeper?.keepNow(),
    setJobAllowances: (a) => areas.spineSpec.showJobAllowances(a),
    offerStocks: (stocks) => offerDocumentStocks(call, stocks),
  });
  initTour(tourElements(), bus, {
    call,
    hasOperation,
    store: preferenceStore(),
    sets: () => areas.sets.state.sets,
    selected: () => areas.sets.state.selected,
    showSets(sets, selected) {
      Object.assign(areas.sets.state, { sets, selected });
      areas.sets.draw();
    },
    freshSet: () => areas.sets.freshSet(),
    bulk,
  });
  const printFlow = initPrintFlow(printElements(), {
    call,
    on,
    prepareSpineSets: (expand) => areas.spines.jobs.prepareSets(expand),
    makeSpines: (force) => areas.spines.jobs.makeAll(force),
    redrawSets: (keepScroll) => areas.sets.draw(keepScroll),
    buildRequest: () => areas.output.buildPrintRequest(),
    preflight: (request, beforeAsking) => preflight.confirm(request, beforeAsking),
    saveConfig: () => areas.output.saveConfig(),
    store: preferenceStore(),
    progress,
  });
  initCloseQuestion({
    running: () => runningWork.running() ?? (printFlow.busy() ? "print" : null),
    ask: askQuestion,
    beforeClose: () => keeper?.keepNow() ?? Promise.resolve(),
  });
  return areas;
}

/** The work the last run kept comes back; files that are gone are told and left out. */
async function restoreKeptWork(areas: Areas): Promise<void> {
  try {
    const kept = await takeKeptWork(call);
    if (!kept) return;
    for (const file of kept.missing) showToast(file.error, "error");
    areas.settings.restore(kept.doc);
  } catch (err) {
    showToast(errorText(err), "error");
  }
}

async function startUp(): Promise<void> {
  connectBackend();
  // The stored preferences (pane layout, toolbar defaults ...) before anything reads them.
  await preferenceStore().load();
  const frame = frameElements();
  initFrame(frame, bus);

  // 1. Bind every control, menu command and shortcut of the working areas.
  const areas = initAreas();
  // Hand-overs of the combiner program (held while starting) and updates.
  const companions = initCompanions(
    { menubar: frame.menubar, menubarRight: frame.menubarRight },
    { call, on, onConnected, isStarting, pages: areas.pages, sets: areas.sets, bus },
  );

  // 2. Files dropped from the operating system go to the file list; the web
  //    view itself never opens dragged files. The window host hands over
  //    their paths; a browser hands over only their contents.
  blockDefaultFileDrops();
  if (hostKind() === "window") {
    onFilesDropped((drop) => areas.pages.addDroppedPaths(Array.isArray(drop?.paths) ? drop.paths : []));
  } else {
    onPageFileDrop((files) => void areas.pages.addDroppedFiles(files));
  }

  onCoverNotOpened((path) => showToast(`표지를 열 PDF 프로그램이 없습니다. 표지는 여기에 있습니다: ${path}`, "info"));

  // 3. Draw the file list, the page list and the cover sets.
  areas.pages.render();
  areas.sets.draw();

  // 4. Load the shop's paper library and the application configuration
  //    into the output controls, and tell what the backend found at start
  //    (a configuration or a paper library kept aside).
  await loadPaperLibrary(call);
  await areas.output.loadConfig();
  void showStartNotices(call, showToast);

  // 5. The work the last run kept, on top of the configuration; from now on
  //    the work is kept as it changes.
  await restoreKeptWork(areas);
  keeper = new WorkKeeper({
    call,
    document: () => areas.settings.document(),
    failed: (message) => showToast(message, "error"),
  });
  keeper.watch();

  // 6. Leave the starting state, draw the sets again at their final size and
  //    apply a combiner request held meanwhile.
  leaveStartingState(bus);
  areas.sets.draw();
  void companions.applyHeld();

  // 7. Files given on the command line or handed over by a second start,
  //    now and later: after the configuration, so that a settings document's
  //    fields are not overwritten by it.
  if (hostKind() === "window") {
    await initOpenedFiles({
      take: takeOpenedFiles,
      onArrived: (handler) => void onFilesOpened(handler),
      addPaths: (paths) => areas.pages.addDroppedPaths(paths),
      loadSettingsText: (text) => areas.settings.loadText(text),
      loadFailed: (message) => showToast(`설정 불러오기 실패: ${message}`, "error"),
      pdfMissing: (message) => showToast(message, "error"),
    });
  }

  // 8. Check silently for an update.
  void companions.silentCheck();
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
