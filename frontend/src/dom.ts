// Every element look-up by id lives here. Each area has one function that
// returns its elements; an area's module receives that record at start.
// A missing element is a programming error and is reported with its id.

import { CASE_FIELDS, type CaseKey } from "./output/case_fields";

function byId<T extends HTMLElement = HTMLElement>(id: string): T {
  const el = document.getElementById(id);
  if (!el) throw new Error(`element #${id} is missing`);
  return el as T;
}

// Elements that may appear later (made by another module); null until then.
function maybeById<T extends HTMLElement = HTMLElement>(id: string): T | null {
  return document.getElementById(id) as T | null;
}

// ---- frame: menus, toolbar, panes, dialogs, toasts ----
export function frameElements() {
  return {
    body: document.body,
    menubar: byId("menubar"),
    menubarRight: byId("menubarRight"),
    menubarMenus: byId("menubarMenus"),
    toolbar: byId("top-fixed-bar"),
    workArea: byId("workArea"),
    leftPane: byId("leftPane"),
    rightPane: byId("rightPane"),
    cardFiles: byId("cardFiles"),
    cardPages: byId("cardPages"),
    cardPreview: byId("cardPreview"),
    cardSettings: byId("cardSettings"),
    cardAdvanced: byId("cardAdvanced"),
    advancedHeader: byId("advancedHeader"),
    splitterCol: byId("splitterCol"),
    splitterRow: byId("splitterRow"),
    footer: byId("footer"),
    lnkHome: byId<HTMLAnchorElement>("lnkHome"),
    toastStack: byId("toastStack"),
    backendNotice: byId("backendNotice"),
    tourLayer: byId("tourLayer"),
    fileList: byId("fileList"),
    pageList: byId("pageList"),
    // menus
    menuOpenPdf: byId<HTMLButtonElement>("menuOpenPdf"),
    menuPrintCover: byId<HTMLButtonElement>("menuPrintCover"),
    menuMakeTemplate: byId<HTMLButtonElement>("menuMakeTemplate"),
    menuExit: byId<HTMLButtonElement>("menuExit"),
    menuSetBulkSettings: byId<HTMLButtonElement>("menuSetBulkSettings"),
    menuCropMarkSettings: byId<HTMLButtonElement>("menuCropMarkSettings"),
    menuSaveUISettings: byId<HTMLButtonElement>("menuSaveUISettings"),
    menuLoadUISettings: byId<HTMLButtonElement>("menuLoadUISettings"),
    menuUpdate: byId<HTMLButtonElement>("menuUpdate"),
    menuHelp: byId("menuHelp"),
    menuNewWork: byId("menuNewWork"),
    menuUsageTour: byId("menuUsageTour"),
    // toolbar
    btnClearAll: byId<HTMLButtonElement>("btnClearAll"),
    btnSaveUISettings: byId<HTMLButtonElement>("btnSaveUISettings"),
    btnLoadUISettings: byId<HTMLButtonElement>("btnLoadUISettings"),
    btnOpenPDFCombiner: byId<HTMLButtonElement>("btnOpenPDFCombiner"),
    btnPrintCover: byId<HTMLButtonElement>("btnPrintCover"),
    btnMakeCover: byId<HTMLButtonElement>("btnMakeCover"),
    btnRotateAllFaces: byId<HTMLButtonElement>("btnRotateAllFaces"),
    btnRotateAllSpines: byId<HTMLButtonElement>("btnRotateAllSpines"),
    // dialogs (overlays)
    modalPrintProgress: byId("modalPrintProgress"),
    modalPrintPreview: byId("modalPrintPreview"),
    modalSettings: byId("modalSettings"),
    modalCropMark: byId("modalCropMark"),
    modalHelp: byId("modalHelp"),
    btnHelpClose: byId<HTMLButtonElement>("btnHelpClose"),
    btnHelpOk: byId<HTMLButtonElement>("btnHelpOk"),
    helpFrame: byId<HTMLIFrameElement>("helpFrame"),
  };
}
export type FrameElements = ReturnType<typeof frameElements>;

// ---- cards 1 and 2: source files and page list (frontend/src/pages) ----
export function pagesElements() {
  return {
    fileList: byId("fileList"),
    pageList: byId("pageList"),
    btnAddFile: byId<HTMLButtonElement>("btnAddFile"),
  };
}

// ---- card 3: cover sets and preview (frontend/src/sets, frontend/src/preview) ----
export function setsElements() {
  return {
    previewArea: byId("previewArea"),
    btnAddPreviewSet: byId<HTMLButtonElement>("btnAddPreviewSet"),
    btnRemovePreviewSet: byId<HTMLButtonElement>("btnRemovePreviewSet"),
    btnMoveSelected: byId<HTMLButtonElement>("btnMoveSelected"),
    btnMoveAll: byId<HTMLButtonElement>("btnMoveAll"),
    btnMovePairs: byId<HTMLButtonElement>("btnMovePairs"),
    btnMoveFives: byId<HTMLButtonElement>("btnMoveFives"),
    btnApplyPageCount: byId<HTMLButtonElement>("btnApplyPageCount"),
    selDefaultPrintSide: byId<HTMLSelectElement>("selDefaultPrintSide"),
    selDefaultPaper: byId<HTMLSelectElement>("selDefaultPaper"),
  };
}

// ---- card 4 and section 5: output settings (frontend/src/output) ----
export function outputElements() {
  return {
    txtBleed: byId<HTMLInputElement>("txtBleed"),
    chkCropMark: byId<HTMLInputElement>("chkCropMark"),
    chkUpload: byId<HTMLInputElement>("chkUpload"),
    selUploadFiles: byId<HTMLSelectElement>("selUploadFiles"),
    chkPdfx: byId<HTMLInputElement>("chkPdfx"),
    btnPdfxProfile: byId<HTMLButtonElement>("btnPdfxProfile"),
    selCoverForm: byId<HTMLSelectElement>("selCoverForm"),
    txtFlapFront: byId<HTMLInputElement>("txtFlapFront"),
    txtFlapBack: byId<HTMLInputElement>("txtFlapBack"),
    txtCase: Object.fromEntries(CASE_FIELDS.map((f) => [f.key, byId<HTMLInputElement>(f.id)])) as Record<
      CaseKey,
      HTMLInputElement
    >,
    txtCropGap: byId<HTMLInputElement>("txtCropGap"),
    btnMakeCover: byId<HTMLButtonElement>("btnMakeCover"),
    chkPaperSize: byId<HTMLInputElement>("chkPaperSize"),
    txtPaperW: byId<HTMLInputElement>("txtPaperW"),
    txtPaperH: byId<HTMLInputElement>("txtPaperH"),
    txtTopMargin: byId<HTMLInputElement>("txtTopMargin"),
    txtRightMargin: byId<HTMLInputElement>("txtRightMargin"),
    txtSpineX: byId<HTMLInputElement>("txtSpineX"),
    txtSpineY: byId<HTMLInputElement>("txtSpineY"),
    chkPageCrop: byId<HTMLInputElement>("chkPageCrop"),
    txtCropW: byId<HTMLInputElement>("txtCropW"),
    txtCropH: byId<HTMLInputElement>("txtCropH"),
    txtInkLimit: byId<HTMLInputElement>("txtInkLimit"),
    // crop mark dialog
    modalCropMark: byId("modalCropMark"),
    btnCropMarkClose: byId<HTMLButtonElement>("btnCropMarkClose"),
    setCropMarkWidth: byId<HTMLInputElement>("setCropMarkWidth"),
    setCropMarkLen: byId<HTMLInputElement>("setCropMarkLen"),
    setCropMarkGap: byId<HTMLInputElement>("setCropMarkGap"),
    btnCropMarkReset: byId<HTMLButtonElement>("btnCropMarkReset"),
    btnCropMarkSave: byId<HTMLButtonElement>("btnCropMarkSave"),
  };
}
export type OutputElements = ReturnType<typeof outputElements>;

// ---- print preview and progress dialogs (frontend/src/print) ----
export function printElements() {
  return {
    printProgressTitle: byId("printProgressTitle"),
    printProgressSub: byId("printProgressSub"),
    printProgressBar: byId("printProgressBar"),
    printProgressMessage: byId("printProgressMessage"),
    printProgressPercent: byId("printProgressPercent"),
    btnPrintProgressCancel: byId<HTMLButtonElement>("btnPrintProgressCancel"),
    printPreviewPath: byId("printPreviewPath"),
    printPreviewStage: byId("printPreviewStage"),
    printPreviewCanvas: byId<HTMLCanvasElement>("printPreviewCanvas"),
    printPreviewPageLabel: byId("printPreviewPageLabel"),
    btnPrintPreviewClose: byId<HTMLButtonElement>("btnPrintPreviewClose"),
    btnPrintPreviewPrev: byId<HTMLButtonElement>("btnPrintPreviewPrev"),
    btnPrintPreviewNext: byId<HTMLButtonElement>("btnPrintPreviewNext"),
    selPrintPrinter: byId<HTMLSelectElement>("selPrintPrinter"),
    btnPrintPrinterSettings: byId<HTMLButtonElement>("btnPrintPrinterSettings"),
    numPrintCopies: byId<HTMLInputElement>("numPrintCopies"),
    btnPrintPreviewCancel: byId<HTMLButtonElement>("btnPrintPreviewCancel"),
    btnPrintPreviewConfirm: byId<HTMLButtonElement>("btnPrintPreviewConfirm"),
  };
}
export type PrintElements = ReturnType<typeof printElements>;

// ---- the preflight dialog before "표지 만들기" (frontend/src/preflight) ----
export function preflightElements() {
  return {
    modalPreflight: byId("modalPreflight"),
    preflightSummary: byId("preflightSummary"),
    preflightList: byId("preflightList"),
    btnPreflightContinue: byId<HTMLButtonElement>("btnPreflightContinue"),
    btnPreflightCancel: byId<HTMLButtonElement>("btnPreflightCancel"),
    btnPreflightClose: byId<HTMLButtonElement>("btnPreflightClose"),
  };
}
export type PreflightElements = ReturnType<typeof preflightElements>;

// ---- template dialog (frontend/src/output/make_template.ts) ----
export function templateElements() {
  return {
    modalTemplate: byId("modalTemplate"),
    templateTrimFields: byId("templateTrimFields"),
    txtTemplateTrimW: byId<HTMLInputElement>("txtTemplateTrimW"),
    txtTemplateTrimH: byId<HTMLInputElement>("txtTemplateTrimH"),
    btnTemplateMake: byId<HTMLButtonElement>("btnTemplateMake"),
    btnTemplateSaveAs: byId<HTMLButtonElement>("btnTemplateSaveAs"),
    btnTemplateCancel: byId<HTMLButtonElement>("btnTemplateCancel"),
    btnTemplateClose: byId<HTMLButtonElement>("btnTemplateClose"),
  };
}
export type TemplateElements = ReturnType<typeof templateElements>;

// ---- set bulk settings dialog (frontend/src/bulk) ----
export function bulkElements() {
  return {
    modalSettings: byId("modalSettings"),
    btnOpenSettings: byId<HTMLButtonElement>("btnOpenSettings"),
    btnSettingsClose: byId<HTMLButtonElement>("btnSettingsClose"),
    settingsSetCount: byId("settingsSetCount"),
    txtSettingsSetAddCount: byId<HTMLInputElement>("txtSettingsSetAddCount"),
    btnAddSettingsSet: byId<HTMLButtonElement>("btnAddSettingsSet"),
    chkSettingsSelectAll: byId<HTMLInputElement>("chkSettingsSelectAll"),
    selSettingsBulkPrintSide: byId<HTMLSelectElement>("selSettingsBulkPrintSide"),
    selSettingsBulkPaper: byId<HTMLSelectElement>("selSettingsBulkPaper"),
    btnApplySettingsBulk: byId<HTMLButtonElement>("btnApplySettingsBulk"),
    settingsMarkedCount: byId("settingsMarkedCount"),
    setPaperRows: byId("setPaperRows"),
    btnCancelSettings: byId<HTMLButtonElement>("btnCancelSettings"),
    btnConfirmSettings: byId<HTMLButtonElement>("btnConfirmSettings"),
  };
}
export type BulkElements = ReturnType<typeof bulkElements>;

// ---- paper library and spine make-ups (frontend/src/papers, frontend/src/spinemakeup) ----
export function paperElements() {
  return {
    modalPapers: byId("modalPapers"),
    btnPaperLibrary: byId<HTMLButtonElement>("btnPaperLibrary"),
    menuPaperLibrary: byId<HTMLButtonElement>("menuPaperLibrary"),
    btnPapersClose: byId<HTMLButtonElement>("btnPapersClose"),
    paperRows: byId("paperRows"),
    txtPaperName: byId<HTMLInputElement>("txtPaperName"),
    selPaperUnit: byId<HTMLSelectElement>("selPaperUnit"),
    txtPaperValue: byId<HTMLInputElement>("txtPaperValue"),
    paperValuePreview: byId("paperValuePreview"),
    btnAddPaper: byId<HTMLButtonElement>("btnAddPaper"),
    btnImportPaperCsv: byId<HTMLButtonElement>("btnImportPaperCsv"),
    btnExportPaperCsv: byId<HTMLButtonElement>("btnExportPaperCsv"),
    btnCancelPapers: byId<HTMLButtonElement>("btnCancelPapers"),
    btnSavePapers: byId<HTMLButtonElement>("btnSavePapers"),
  };
}
export type PaperElements = ReturnType<typeof paperElements>;

export function spineElements() {
  return {
    jobSpineAllowances: byId("jobSpineAllowances"),
    modalSpine: byId("modalSpine"),
    spineTitle: byId("spineTitle"),
    btnSpineClose: byId<HTMLButtonElement>("btnSpineClose"),
    spineSections: byId("spineSections"),
    btnAddSpineSection: byId<HTMLButtonElement>("btnAddSpineSection"),
    chkSpineUseJob: byId<HTMLInputElement>("chkSpineUseJob"),
    spineAllowances: byId("spineAllowances"),
    spineParts: byId("spineParts"),
    spineTotal: byId("spineTotal"),
    btnCancelSpine: byId<HTMLButtonElement>("btnCancelSpine"),
    btnApplySpine: byId<HTMLButtonElement>("btnApplySpine"),
  };
}
export type SpineElements = ReturnType<typeof spineElements>;

// ---- guided tour (frontend/src/tour): its layer and the controls it points at ----
export function tourElements() {
  return {
    tourLayer: byId("tourLayer"),
    cardFiles: byId("cardFiles"),
    cardPages: byId("cardPages"),
    cardPreview: byId("cardPreview"),
    cardSettings: byId("cardSettings"),
    fileList: byId("fileList"),
    pageList: byId("pageList"),
    btnAddFile: byId("btnAddFile"),
    btnMoveAll: byId("btnMoveAll"),
    btnMovePairs: byId("btnMovePairs"),
    btnApplyPageCount: byId("btnApplyPageCount"),
    btnAddPreviewSet: byId("btnAddPreviewSet"),
    btnRemovePreviewSet: byId("btnRemovePreviewSet"),
    previewArea: byId("previewArea"),
    btnRotateAllFaces: byId("btnRotateAllFaces"),
    btnRotateAllSpines: byId("btnRotateAllSpines"),
    selDefaultPrintSide: byId<HTMLSelectElement>("selDefaultPrintSide"),
    selDefaultPaper: byId<HTMLSelectElement>("selDefaultPaper"),
    toolbarDefaults: byId("toolbarDefaults"),
    btnOpenSettings: byId("btnOpenSettings"),
    btnMakeCover: () => maybeById("btnMakeCover"),
    bulkBox: byId("modalSettingsBox"),
    btnAddSettingsSet: byId("btnAddSettingsSet"),
    txtSettingsSetAddCount: byId<HTMLInputElement>("txtSettingsSetAddCount"),
    setPaperRows: byId("setPaperRows"),
    btnConfirmSettings: byId("btnConfirmSettings"),
  };
}
