// The sizes of a request's pages, as the sheet layout needs them: each page
// as a viewer shows it (its own /Rotate applied, the slot's turn not yet),
// in millimetres.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "cover/cover_params.h"
#include "pdf/qpdf_util.h"


namespace quarvel {

struct PageSizeMM {
  double width = 0, height = 0;
};

// The size of an empty front or back on the sheet: each side the request's
// template trim plus the bleed on both edges when that trim is given (above
// 0), else the item's own (EmptyPageWidthMM, EmptyPageHeightMM). So a
// request of sizes alone lays out the sheet a template shows.
PageSizeMM EmptyFaceSizeMM(const CoverParams& params, const CoverPageItem& item);

class PageSizeLookup {
 public:
  virtual ~PageSizeLookup() = default;
  // The size of a non-empty item's page; none when it cannot be told.
  virtual std::optional<PageSizeMM> SizeOf(const CoverPageItem& item) = 0;
};

// The sizes the items carry: WidthMM x HeightMM when both are above 0.
class ItemPageSizes final : public PageSizeLookup {
 public:
  std::optional<PageSizeMM> SizeOf(const CoverPageItem& item) override;
};

// The sizes in the source files, as the page importer takes them (media box,
// inherited, turned by the page's /Rotate); each file is opened once and
// each page read once. A page that cannot be read has the item's own size.
class SourcePageSizes final : public PageSizeLookup {
 public:
  SourcePageSizes();
  ~SourcePageSizes() override;
  std::optional<PageSizeMM> SizeOf(const CoverPageItem& item) override;

 private:

  pdf::OpenedDocuments docs_;
  std::map<std::pair<std::string, int>, std::optional<PageSizeMM>> pages_;
};

}  // namespace quarvel
