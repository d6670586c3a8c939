/*
 * Converts PDFs by opening them with qpdf, changing the objects in memory and saving through
 * WriteClassic. Exceptions become errors that name the failed step. The single-page extraction
 * builds on the other conversions: it writes the page to a temporary file, examines that file to
 * pick one of them, and finally checks that the importer opens the result.
 */
#include "pdfinput/compat_convert.h"

#include <exception>
#include <memory>
#include <stdexcept>

#include <qpdf/Pl_Flate.hh>
#include <qpdf/Pl_String.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "core/files.h"
#include "core/format.h"
#include "core/paths.h"
#include "core/process_temp.h"
#include "pdf/decode_limits.h"
#include "pdf/qpdf_util.h"
#include "pdfinput/compat_checks.h"

namespace quarvel {
namespace {

// Classic write: no object streams, so a classic cross-reference table, all
// objects at top level. The target is opened without following a symbolic link.
void WriteClassic(QPDF& q, const std::string& target, WriteMode mode) {
  auto file = OpenForWriting(target, mode);
  if (!file) throw std::runtime_error(file.error().message());
  QPDFWriter w(q);
  // The path serves qpdf only as a name for messages; the data goes to the file opened above.
  // Closing stays with CloseFile, so that an error reported only on closing still fails the write.
  w.setOutputFile(target.c_str(), file->get(), /*close_file=*/false);
  w.setObjectStreamMode(qpdf_o_disable);
  w.write();
  if (Status closed = CloseFile(std::move(file.value())); !closed) {
    throw std::runtime_error(closed.error().message());
  }
}

bool HasFilter(QPDFObjectHandle filter, const std::string& name) {
  // The filter may be one name, an array applied in order, or missing; a missing entry is null and
  // gives false.
  if (filter.isName()) return filter.getName() == name;
  if (filter.isArray()) {
    for (int i = 0; i < filter.getArrayNItems(); ++i) {
      QPDFObjectHandle f = filter.getArrayItem(i);
      if (f.isName() && f.getName() == name) return true;
    }
  }
  return false;
}

// Opens a document, wrapping a failure in `message`.
Result<std::unique_ptr<QPDF>> Open(const std::string& path, const char* message) {
  try {
    return pdf::OpenQpdf(path);
  } catch (const std::exception& e) {
    return Errorf(message, {Error(e.what())});
  }
}

Status Write(QPDF& q, const std::string& target, const char* message) {
  try {
    // Replacing is needed because callers may have created the target already to claim its name.
    WriteClassic(q, target, WriteMode::kReplace);
    return Status::Ok();
  } catch (const std::exception& e) {
    return Errorf(message, {Error(e.what())});
  }
}

}  // namespace

const char* const kNoASCII85StreamMessage = "ASCII85 스트림을 찾지 못했습니다";

// Only normalizeASCII85Streams says notFound: its reading errors come from
// the PDF library and are plain failures.
bool IsNoASCII85StreamError(const Error& error) { return error.Is(ErrorKind::kNotFound); }

Result<int> normalizeIndirectPageContentArraysFile(const std::string& source,
                                                   const std::string& target) {
  auto q = Open(source, "PDF 콘텐츠 구조 호환 변환을 위한 파일 읽기 실패: %w");
  if (!q) return q.error();
  auto count = normalizeIndirectPageContentArrays(**q);
  if (!count) return count.error();
  // A source without such arrays is an error here and leaves the target untouched, so callers
  // check for them first.
  if (*count == 0) return Error("간접 콘텐츠 배열을 찾지 못했습니다");
  Status s = Write(**q, target, "PDF 콘텐츠 구조 호환 파일 저장 실패: %w");
  if (!s.ok()) return s.error();
  return *count;
}

Result<int> normalizeASCII85Streams(const std::string& source, const std::string& target) {
  auto opened = Open(source, "PDF 호환 변환을 위한 파일 읽기 실패: %w");
  if (!opened) return opened.error();
  QPDF& q = **opened;
  int count = 0;
  std::vector<QPDFObjectHandle> objects;
  try {
    // The handles refer to the document's own objects, so what the loop changes through them is
    // what Write saves.
    objects = q.getAllObjects();
  } catch (const std::exception& e) {
    return Errorf("PDF 호환 변환을 위한 파일 읽기 실패: %w", {Error(e.what())});
  }
  for (QPDFObjectHandle& obj : objects) {
    if (!obj.isStream()) continue;
    QPDFObjectHandle dict = obj.getDict();
    if (!HasFilter(dict.getKey("/Filter"), "/ASCII85Decode")) continue;
    // Re-encoded as it is decoded: only the compressed copy is held.
    std::string encoded;
    try {
      // Built from the end backwards, since each stage needs its successor: decoded data runs
      // through limited, then deflate, then collected into encoded.
      Pl_String collected("re-encoded stream", nullptr, encoded);
      Pl_Flate deflate("re-encode", &collected, Pl_Flate::a_deflate);
      pdf::LimitedPipeline limited("bounded stream", &deflate);
      bool attempted = false;
      // Decodes every filter, lossy ones included, because a single /FlateDecode replaces the
      // whole chain: [/ASCII85Decode /DCTDecode] ends as deflated image samples. Where qpdf cannot
      // decode the chain, attempted stays false and the stream is refused, as its still encoded
      // bytes would be labelled wrongly.
      bool ok = obj.pipeStreamData(&limited, &attempted, 0, qpdf_dl_all, true);
      // qpdf reports the pipeline's exception as a failed decoding.
      if (limited.passed() > pdf::kMaxDecodedStreamBytes) {
        throw pdf::DecodeLimitExceeded(pdf::kMaxDecodedStreamBytes);
      }
      if (!ok || !attempted) throw std::runtime_error("stream filters could not be decoded");
    } catch (const std::exception& e) {
      return Errorf("ASCII85 스트림 해제 실패: %w", {Error(e.what())});
    }
    try {
      obj.replaceStreamData(encoded, QPDFObjectHandle::newName("/FlateDecode"),
                            QPDFObjectHandle::newNull());
      // The old parameters belong to the removed filters; a predictor left here would garble the
      // new data.
      if (dict.hasKey("/DecodeParms")) dict.removeKey("/DecodeParms");
    } catch (const std::exception& e) {
      return Errorf("호환 스트림 재압축 실패: %w", {Error(e.what())});
    }
    ++count;
  }
  // The kind matters, not just the text: IsNoASCII85StreamError tests it, and callers then try
  // another conversion instead of failing.
  if (count == 0) return Error(ErrorKind::kNotFound, kNoASCII85StreamMessage);
  // Also done here so that one pass settles both problems; the returned count covers streams only.
  auto pages = normalizeIndirectPageContentArrays(q);
  if (!pages) return pages.error();
  Status s = Write(q, target, "호환 PDF 저장 실패: %w");
  if (!s.ok()) return s.error();
  return count;
}

// Changes no object itself; the new file structure comes entirely from how WriteClassic saves.
Status rewritePDFWithClassicXRef(const std::string& source, const std::string& target) {
  auto q = Open(source, "PDF xref 호환 변환을 위한 파일 읽기 실패: %w");
  if (!q) return q.error();
  return Write(**q, target, "PDF xref 호환 파일 저장 실패: %w");
}

Status extractSinglePageImporterCompatible(const std::string& source, const std::string& target,
                                           int pageNo) {
  if (pageNo < 1) return Errorf("PDF 페이지 번호가 올바르지 않습니다: %d", {pageNo});
  auto dir = ProcessTempDir();
  if (!dir) return Errorf("PDF 페이지 추출 임시 파일 생성 실패: %w", {dir.error()});
  auto reserved = ReserveUniqueName(*dir, "Quarvel_PageExtract-", ".pdf");
  if (!reserved) return Errorf("PDF 페이지 추출 임시 파일 생성 실패: %w", {reserved.error()});
  std::string extracted = *reserved;
  // Declared before the file is written, so every way out from here on, a failed write included,
  // removes it.
  struct Remover {
    std::string path;
    ~Remover() { RemoveQuietly(path); }
  } remover{extracted};

  try {
    auto src = pdf::OpenQpdf(source);
    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(*src).getAllPages();
    // Page numbers start at 1, so page 3 is index 2; the check at the top rules out zero and
    // negatives before the cast.
    if (static_cast<size_t>(pageNo) > pages.size()) {
      throw std::runtime_error("page " + std::to_string(pageNo) + " does not exist");
    }
    auto out = pdf::NewQpdf();
    // The page is copied from another document, and qpdf may fetch its stream data only while
    // writing, so src must stay open until WriteClassic returns.
    QPDFPageDocumentHelper(*out).addPage(pages[static_cast<size_t>(pageNo - 1)], false);
    WriteClassic(*out, extracted, WriteMode::kCreateNew);
  } catch (const std::exception& e) {
    return Errorf("PDF %d페이지 안전 추출 실패: %w", {pageNo, Error(e.what())});
  }

  // Examines the extracted page, not the source, so filters used only on other pages play no part.
  auto tokens = fileContainsAnyToken(extracted, UnsupportedFilterTokens());
  if (!tokens) return tokens.error();
  auto found = pdfHasIndirectPageContentArrays(extracted);
  if (!found) return found.error();
  bool converted = false;
  if (*tokens) {
    auto n = normalizeASCII85Streams(extracted, target);
    // Bytes that only name the filter (a title, chance bytes in compressed
    // data) leave the page to the other conversions.
    if (!n && !IsNoASCII85StreamError(n.error())) return n.error();
    converted = n.ok();
  }
  // Reached unconverted when no token was found or the token was only a chance match. Indirect
  // arrays then decide; without them a plain rewrite still runs, because the target must be filled
  // in any case.
  if (!converted && *found) {
    auto n = normalizeIndirectPageContentArraysFile(extracted, target);
    if (!n) return n.error();
  } else if (!converted) {
    Status s = rewritePDFWithClassicXRef(extracted, target);
    if (!s.ok()) return s;
  }
  // A target that fails this test stays on disk; removing it is left to the caller.
  if (!importerSourceCompatible(target)) {
    return Errorf("PDF %d페이지 추출 후에도 표지 조립 파서가 파일을 읽지 못했습니다", {pageNo});
  }
  return Status::Ok();
}

}  // namespace quarvel
