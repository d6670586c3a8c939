// The page's side of the desktop smoke test's paper run: the body of an
// async function the window runs after its self-check. It adds a stock in
// the paper library dialog as a person would and waits until every paper
// list of the window offers it: the toolbar default, the bulk dialog's own
// and its row's, a set's spine sections and the job's cover stock.
const name = "스모크 미색 80g";
const until = async (test, what, limitMs = 30000) => {
  const start = performance.now();
  for (;;) {
    const value = test();
    if (value) return value;
    if (performance.now() - start > limitMs) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 20));
  }
};
const byId = (id) => document.getElementById(id);
const lists = (select) => [...select.options].some((o) => o.textContent.startsWith(name));
byId("btnPaperLibrary").click();
await until(() => !byId("modalPapers").classList.contains("hidden"), "the paper library dialog");
byId("txtPaperName").value = name;
byId("txtPaperValue").value = "92.5";
byId("btnAddPaper").click();
byId("btnSavePapers").click();
await until(() => byId("modalPapers").classList.contains("hidden"), "the library saved");
const seen = [];
await until(() => lists(byId("selDefaultPaper")), "the toolbar's paper list");
seen.push("toolbar");
await until(() => lists(byId("jobCoverStock")), "the job's cover stock list");
seen.push("advanced");
byId("btnOpenSettings").click();
await until(() => lists(byId("selSettingsBulkPaper")), "the bulk dialog's paper list");
seen.push("bulk");
const row = await until(() => document.querySelector('#setPaperRows .bulk-row select[aria-label="세트 1 용지 종류"]'), "a bulk row");
if (!lists(row)) throw new Error("the bulk row's paper list lacks the stock");
seen.push("bulk row");
document.querySelector('[aria-label="세트 1 책등 사양"]').click();
await until(() => lists(document.querySelector('[aria-label="본문 1 용지"]')), "the spine dialog's paper list");
seen.push("spine");
byId("btnCancelSpine").click();
byId("btnCancelSettings").click();
return JSON.stringify({ paper: "listed", lists: seen });
