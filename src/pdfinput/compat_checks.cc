#include "pdfinput/compat_checks.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <exception>
#include <system_error>
#include <thread>

#include <qpdf/QPDFPageDocumentHelper.hh>

#include "core/files.h"
#include "core/format.h"
#include "pdf/decode_errors.h"
#include "pdf/decode_limits.h"
#include "pdf/page_importer.h"
#include "pdf/qpdf_util.h"

namespace quarvel {

const std::vector<std::string>& UnsupportedFilterTokens() {
  static const std::vector<std::string> tokens = {"ASCII85Decode", "/A85"};
  return tokens;
}

namespace {

// Whether `token` occurs in `text`. Sixteen places are tried at once by
// comparing the token's first and last bytes at each, so that only a place
// where both match is compared in full: on compressed stream data, one place
// in 65,536. memmem or a search for the first byte alone stops far more often.
bool Contains(std::string_view text, const std::string& token) {
  const size_t n = token.size();
  if (n == 0) return true;
  if (text.size() < n) return false;
  if (n == 1) return ::memchr(text.data(), token[0], text.size()) != nullptr;

  using Bytes = unsigned char __attribute__((vector_size(16)));
  using Words = uint64_t __attribute__((vector_size(16)));
  const unsigned char* s = reinterpret_cast<const unsigned char*>(text.data());
  const size_t places = text.size() - n + 1;
  const Bytes first = Bytes{} + static_cast<unsigned char>(token.front());
  const Bytes last = Bytes{} + static_cast<unsigned char>(token.back());
  size_t i = 0;
  for (; i + 16 <= places; i += 16) {
    Bytes a, b;
    std::memcpy(&a, s + i, 16);
    std::memcpy(&b, s + i + n - 1, 16);
    Bytes hit = (a == first) & (b == last);
    Words w;
    std::memcpy(&w, &hit, 16);
    if ((w[0] | w[1]) == 0) continue;
    for (size_t k = 0; k < 16; ++k) {
      if (hit[k] != 0 && std::memcmp(s + i + k + 1, token.data() + 1, n - 2) == 0) return true;
    }
  }
  for (; i < places; ++i) {
    if (std::memcmp(s + i, token.data(), n) == 0) return true;
  }
  return false;
}

}  // namespace

Result<bool> fileContainsAnyToken(const std::string& path,
                                  const std::vector<std::string>& tokens) {
  size_t longest = 0;
  for (const auto& t : tokens) longest = std::max(longest, t.size());
  if (longest == 0) return false;
  auto fd = OpenRegularFile(path);
  if (!fd) return fd.error();
  auto facts = StatOpenFile(fd->get());
  if (!facts) return facts.error();
  const uint64_t size = facts->size;

  // Source files run to hundreds of megabytes and are read once more for the
  // cover, so a large file is cut into parts scanned side by side. Each part
  // runs on past its end by the longest token less one byte, so a token is
  // found by the part it starts in.
  std::atomic<bool> found{false};
  auto scan = [&](uint64_t begin, uint64_t end) {
    return ReadRangeInPieces(fd->get(), begin, end, longest - 1, [&](std::string_view piece) {
      if (found.load(std::memory_order_relaxed)) return false;
      for (const auto& t : tokens) {
        if (!t.empty() && Contains(piece, t)) {
          found = true;
          return false;
        }
      }
      return true;
    });
  };
  constexpr uint64_t kPartSize = 32ull << 20;
  const uint64_t parts = std::clamp<uint64_t>(
      std::min<uint64_t>(size / kPartSize, std::thread::hardware_concurrency()), 1, 4);
  std::vector<Status> results(parts);
  std::vector<std::thread> helpers;
  for (uint64_t k = 0; k < parts; ++k) {
    uint64_t begin = size * k / parts;
    uint64_t end = size * (k + 1) / parts + longest - 1;
    auto run = [&, k, begin, end] { results[k] = scan(begin, end); };
    if (k + 1 == parts) {
      run();
      break;
    }
    try {
      helpers.emplace_back(run);
    } catch (const std::system_error&) {
      run();  // no thread to be had: scanned here instead
    }
  }
  for (auto& h : helpers) h.join();
  if (found) return true;
  for (const Status& r : results) {
    if (!r) return r.error();
  }
  return false;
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
  } catch (const pdf::DecodeLimitExceeded& e) {
    return pdf::ObjectStreamTooLargeError(path, e.limit());
  } catch (const std::exception& e) {
    return Errorf("PDF 콘텐츠 구조 확인을 위한 파일 읽기 실패: %w", {Error(e.what())});
  }
  auto count = normalizeIndirectPageContentArrays(*q);
  if (!count) return count.error();
  return *count > 0;
}

}  // namespace quarvel
