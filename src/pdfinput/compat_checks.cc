#include "pdfinput/compat_checks.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>

#include <qpdf/QPDFPageDocumentHelper.hh>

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
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Error(std::strerror(errno));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};

  size_t longest = 0;
  for (const auto& t : tokens) longest = std::max(longest, t.size());
  if (longest == 0) return false;

  std::string window;
  std::string carry;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Error(std::strerror(errno));
    if (n == 0) return false;
    window.assign(carry);
    window.append(buf, static_cast<size_t>(n));
    for (const auto& t : tokens) {
      if (!t.empty() && window.find(t) != std::string::npos) return true;
    }
    size_t keep = std::min(window.size(), longest - 1);
    carry.assign(window, window.size() - keep, keep);
  }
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
