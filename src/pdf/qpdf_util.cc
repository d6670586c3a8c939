/*
 * Opens qpdf documents quietly, bounds what their object streams may decode to, and converts small
 * values for the PDF code. Opening parses the file first and measures the object streams second,
 * since the check reads the cross-reference table. Failures leave OpenQpdf as exceptions;
 * OpenedDocuments turns them into a null entry in its map, so a path is tried once.
 */
#include "pdf/qpdf_util.h"

#include <exception>
#include <stdexcept>

#include <set>

#include <qpdf/Pl_Buffer.hh>
#include <qpdf/Pl_Discard.hh>
#include <qpdf/Pl_Flate.hh>

#include "core/files.h"
#include "pdf/decode_limits.h"
#include "pdf/pread_input.h"

namespace quarvel::pdf {

std::unique_ptr<QPDF> OpenQpdf(const std::string& path) {
  auto file = OpenRegularFile(path);
  if (!file) throw std::runtime_error(path + ": " + file.error().message());
  auto q = std::make_unique<QPDF>();
  q->setSuppressWarnings(true);
  q->processInputSource(std::make_shared<PreadInputSource>(std::move(*file), path));
  CheckObjectStreams(*q);
  return q;
}

void CheckObjectStreams(QPDF& q) {
  std::set<int> streams;
  for (const auto& [number, entry] : q.getXRefTable()) {
    // Type 2 entries are objects kept inside an object stream; the set has a stream measured once
    // however many objects it holds.
    if (entry.getType() == 2) streams.insert(entry.getObjStreamNumber());
  }
  for (int number : streams) {
    QPDFObjectHandle stream = q.getObjectByID(number, 0);
    if (!stream.isStream()) continue;
    Pl_Discard discard;
    LimitedPipeline limited("object stream", &discard, kMaxDecodedObjectStreamBytes);
    // qpdf reports the pipeline's exception as a failed decoding; a stream
    // that fails otherwise is left to qpdf's own reading.
    (void)stream.pipeStreamData(&limited, 0, qpdf_dl_generalized, true);
    if (limited.passed() > kMaxDecodedObjectStreamBytes) {
      throw DecodeLimitExceeded(kMaxDecodedObjectStreamBytes);
    }
  }
}

QPDF* OpenedDocuments::Get(const std::string& path) {
  auto it = docs_.find(path);
  if (it != docs_.end()) return it->second.get();
  std::unique_ptr<QPDF> doc;
  try {
    doc = OpenQpdf(path);
  } catch (const std::exception&) {
    doc.reset();
  }
  // The map owns the document, so the pointer lasts as long as this object.
  return (docs_[path] = std::move(doc)).get();
}

std::string Deflate(const std::string& in) {
  Pl_Buffer out("deflated");
  Pl_Flate flate("deflate", &out, Pl_Flate::a_deflate);
  flate.write(reinterpret_cast<const unsigned char*>(in.data()), in.size());
  // The compressor holds data back until finish, and Pl_Buffer gives up its buffer only after
  // that.
  flate.finish();
  std::unique_ptr<Buffer> b(out.getBuffer());
  return std::string(reinterpret_cast<const char*>(b->getBuffer()), b->getSize());
}

std::unique_ptr<QPDF> NewQpdf() {
  auto q = std::make_unique<QPDF>();
  q->setSuppressWarnings(true);
  q->emptyPDF();
  return q;
}

long long RotateAttributeDegrees(QPDFObjectHandle rotate) {
  if (!rotate.isNumber()) return 0;
  const double degrees = rotate.getNumericValue();
  // Casting a double outside long long's range is undefined, so the range is tested first; 2^63
  // itself is already too large.
  if (!(degrees >= -0x1p63 && degrees < 0x1p63)) return 0;  // also NaN
  return static_cast<long long>(degrees);
}

}  // namespace quarvel::pdf
