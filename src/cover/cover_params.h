// The cover request: CoverParams with its page entries, and PageInfo, the
// description of one page of a loaded PDF. Lengths are millimetres.
//
// A page entry names its page by number (PageNo). Older requests carry the
// number only at the start of PageLabel (the label that GetPageInfo lists);
// such requests are still read, so stored requests and scripts keep working.
#pragma once

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/json_fields.h"
#include "cover/spine_makeup.h"

namespace quarvel {

class PinnedFiles;

// One page of a cover set (front, spine or back).
struct CoverPageItem {
  std::string PageLabel;  // the listed label; "blank" = empty
  int PageNo = 0;         // 1-based page; 0 = take it from PageLabel
  double WidthMM = 0;     // for empty pages only (0 or less: 210)
  double HeightMM = 0;    // for empty pages only (0 or less: 297)
  double Rotate = 0;      // slot turn in degrees; 0 = use the set-wide value
  std::string FilePath;   // "None" = empty
  std::string AutoTitle;
  std::string AutoSubtitle;
  std::string AutoDate;
  std::string AutoOrganization;
  // In a set's front slot: one page that covers the whole panel row (a
  // full-spread artwork); the set's other slots are then not drawn.
  bool Spread = false;
  // Not part of the JSON form: a page the program made for this slot (a
  // typeset spine), never turned by the set-wide value.
  bool MadeForSlot = false;

  // The empty-item test: no file, "None" or "blank" (exact comparisons,
  // letter case included).
  bool IsEmpty() const { return FilePath.empty() || FilePath == "None" || PageLabel == "blank"; }

  // The page to use: PageNo, or when that is 0 the label's leading number.
  int SourcePageNo() const;

  // Points the entry at page `pageNo` of `path` (a prepared substitute),
  // keeping the number and the label in step.
  void UsePage(std::string path, int pageNo);
};

// The leading decimal integer of a page label after trimming white space (an
// optional sign, then digits); 0 when the label does not begin with one.
int parsePageNo(const std::string& label);

// The ISBN barcode of one set, placed on its back cover.
struct SetBarcode {
  std::string Isbn;   // empty: no barcode
  std::string Addon;  // the 5-digit add-on (부가기호), may be empty
  // From the back panel's top-left trim corner to the box's top-left, mm;
  // not a number (absent): the default place in the lower outer corner.
  double XMM = std::numeric_limits<double>::quiet_NaN();
  double YMM = std::numeric_limits<double>::quiet_NaN();
  double Scale = 1;  // the X dimension's factor
  bool Wanted() const { return !Isbn.empty() || !Addon.empty(); }
};

// The most ink a shop takes by default, in percent of one colour's full tint,
// and the limits a request or configuration may give (others are refused).
inline constexpr double kDefaultInkLimitPercent = 300;
inline constexpr double kLeastInkLimitPercent = 100;
inline constexpr double kMostInkLimitPercent = 400;
inline bool InkLimitAccepted(double percent) {
  return percent >= kLeastInkLimitPercent && percent <= kMostInkLimitPercent;
}

// A set's spine make-up in a request; null (not given) keeps the
// set's thickness as the request gives it.
struct SetSpine {
  bool Given = false;
  SpineSpec Spec;
};

struct CoverParams {
  std::vector<CoverPageItem> CoverPages;  // sets of three: front, spine, back
  // The form of every sheet: "plain" (back | spine | front) or "flaps"
  // (back flap | back | spine | front | front flap); cover/cover_form.h.
  std::string CoverForm = "plain";
  double FlapFrontMM = 0;  // the front flap's trim width; 0: no front flap
  double FlapBackMM = 0;   // the back flap's trim width; 0: no back flap
  // Pairs by set index: front flap, back flap; a missing or empty item is a white flap.
  std::vector<CoverPageItem> FlapPages;
  // The case wrap ("case") and the dust jacket sized to it ("jacket"), job
  // wide, millimetres (cover/case_form.h).
  double BoardMM = 2.5;       // board thickness
  double SquareMM = 3;        // board overhang at head, foot and fore-edge
  double JointMM = 8;         // the groove between a board and the spine board
  double TurnInMM = 15;       // the wrap round the board edges
  double SpineExtraMM = 0;    // added to the spine board
  double EaseMM = 1;          // the jacket's spine ease on each side
  double PaperWidth = 0;
  double PaperHeight = 0;
  double TopMargin = 0;
  double RightMargin = 0;
  double Bleed = 0;
  double Thickness = 0;
  std::vector<double> Thicknesses;  // per set index
  std::vector<SetBarcode> Barcodes;  // per set index
  // Per set index: the spine make-up the set's thickness is computed
  // from. Read with the request: each given one replaces that set's
  // thickness by CalcSpine's, and the list is then emptied.
  std::vector<SetSpine> Spines;
  double CropWidth = 0;
  double CropHeight = 0;
  double SpineOffsetX = 0;
  double SpineOffsetY = 0;
  double CropGap = 0;
  bool UsePaperSize = false;
  bool UseCropMark = false;
  bool UsePageCrop = false;
  int Rotate1 = 0;
  int Rotate2 = 0;
  int Rotate3 = 0;
  double CropMarkWidth = 0;  // points
  double CropMarkLen = 0;
  double CropMarkGap = 0;
  // Upload mode: every sheet exactly trim + bleed, without crop marks, paper
  // size or margins (for online print services); off keeps the sheet above.
  bool UploadMode = false;
  // In upload mode, one file per set instead of one file of all sets.
  bool UploadFilePerSet = false;
  // The trimmed size of a front or back without a page (0 or less: not
  // given); such a face is this size plus the bleed on every side
  // (EmptyFaceSizeMM), so that templates need no artwork.
  double TemplateTrimWidthMM = 0;
  double TemplateTrimHeightMM = 0;
  // "x4": the cover is a PDF/X-4 file; "" (absent) an ordinary PDF.
  std::string Pdfx;
  // The press's CMYK output profile (an ICC file) of a PDF/X cover; "" the
  // default profile (pdf/icc_profile.h).
  std::string PdfxProfile;
  // Preflight's limit of total ink; the cover itself does not use it.
  double InkLimitPercent = kDefaultInkLimitPercent;
  // Not part of the JSON form: above 0, the request is one set of an upload
  // made set by set, and the cover is named after this set number.
  int OutputSetNumber = 0;
  // Not part of the JSON form: when set, the cover is written in this folder
  // (under the name it would get beside its source) instead of beside the
  // first page's file or on the desktop.
  std::string OutputFolder;
  // Not part of the JSON form: the sources as this cover call opened them
  // (cover/source_versions.h); they are read only through these, and the
  // cover is put in place only while each is still that file, unchanged.
  std::shared_ptr<const PinnedFiles> Sources;
};

// One page of a loaded PDF.
struct PageInfo {
  int PageNo = 0;  // 1-based
  double WidthMM = 0;
  double HeightMM = 0;
  double Rotate = 0;  // degrees
  std::string FilePath;
  std::string Label;
  // Why the page cannot go on a cover ("" when it can); not a record field,
  // page information adds it as "problem" where there is one.
  std::string Problem;
};

Status DecodeJson(const Json& j, SetSpine& out);
Json EncodeJson(const SetSpine& v);
Status DecodeJson(const Json& j, SetBarcode& out);
Json EncodeJson(const SetBarcode& v);
Status DecodeJson(const Json& j, CoverPageItem& out);
Status DecodeJson(const Json& j, CoverParams& out);
Status DecodeJson(const Json& j, PageInfo& out);
Json EncodeJson(const CoverPageItem& v);
Json EncodeJson(const CoverParams& v);
Json EncodeJson(const PageInfo& v);

}  // namespace quarvel
