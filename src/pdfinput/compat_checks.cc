#include "pdfinput/compat_checks.h"

#include <algorithm>
#include <exception>

#include <qpdf/QPDFPageDocumentHelper.hh>

#include "core/files.h"
#include "core/format.h"
#include "pdf/page_importer.h"
#include "pdf/qpdf_util.h"

namespace quarvel {

const std::vector<std::string>& UnsupportedFilterTokens() {
  static const std::vector<std::string> tokens = {"ASCII85Decode", "/A85"};
  return tokens;
}

Result<bool> fileContainsAnyToken(const std::string& path,
                                  const std::vector<std::string>& tokens) {
  size_t longest = 0;
  for (const auto& t : tokens) longest = std::max(longest, t.size());
  if (longest == 0) return false;

  // Each 64 KiB piece is searched together with the tail of the one before,
  // so that a token split across two pieces is still found.
  bool found = false;
  std::string window;
  std::string carry;
  Status read = ReadFileChunks(path, [&](std::string_view chunk) {
    window.assign(carry);
    window.append(chunk);
    for (const auto& t : tokens) {
      if (!t.empty() && window.find(t) != std::string::npos) {
        found = true;
        return false;
      }
    }
    size_t keep = std::min(window.size(), longest - 1);
    carry.assign(window, window.size() - keep, keep);
    return true;
  });
  if (!read) return read.error();
  return found;
}

bool importerSourceCompatible(const std::string& path) { return pdf::PageImporter::CanOpen(path); }

Result<int> normalizeIndirectPageContentArrays(QPDF& document) {
  std::vector<QPDFPageObjectHelper> pages;
  try {
    pages = QPDFPageDocumentHelper(document).getAllPages();
  } catch (const std::exception& e) {
    return Errorf("PDF %d페이지 사전 읽기 실패: %w", {1, Error(e.what())});
  }
  int count = 0;
  for (size_t i = 0; i < pages.size(); ++i) {
    int pageNo = static_cast<int>(i + 1);
    QPDFObjectHandle dict;
    try {
      dict = pages[i].getObjectHandle();
      if (!dict.isDictionary()) throw std::runtime_error("page is not a dictionary");
    } catch (const std::exception& e) {
      return Errorf("PDF %d페이지 사전 읽기 실패: %w", {pageNo, Error(e.what())});
    }
    try {
      if (!dict.hasKey("/Contents")) continue;
      QPDFObjectHandle contents = dict.getKey("/Contents");
      if (!contents.isIndirect()) continue;
      if (contents.isArray()) {
        dict.replaceKey("/Contents", contents.shallowCopy());
        ++count;
      }
    } catch (const std::exception& e) {
      return Errorf("PDF %d페이지 콘텐츠 참조 해석 실패: %w", {pageNo, Error(e.what())});
    }
  }
  return count;
}

Result<bool> pdfHasIndirectPageContentArrays(const std::string& path) {
  std::unique_ptr<QPDF> q;
  try {
    q = pdf::OpenQpdf(path);
  } catch (const std::exception& e) {
    return Errorf("PDF 콘텐츠 구조 확인을 위한 파일 읽기 실패: %w", {Error(e.what())});
  }
  auto count = normalizeIndirectPageContentArrays(*q);
  if (!count) return count.error();
  return *count > 0;
}

}  // namespace quarvel
