#include "pdf/page_contents.h"

#include <stdexcept>
#include <vector>

#include <qpdf/Pl_Discard.hh>

namespace quarvel::pdf {
namespace {

// Passes bytes on and remembers the last one of the current stream, so that
// the next stream can be kept from running into this one's last token (an
// empty stream, like qpdf's joining, is followed by a line break too).
class LastByte final : public Pipeline {
 public:
  explicit LastByte(Pipeline* next) : Pipeline("content last byte", next) {}
  void write(unsigned char const* data, size_t len) override {
    if (len == 0) return;
    last_ = data[len - 1];
    getNext()->write(data, len);
  }
  // The joined stream goes on: each content stream's end is not the end.
  void finish() override {}
  bool endsLine() const { return last_ == '\n'; }
  void Begin() { last_ = 0; }

 private:
  unsigned char last_ = '\n';
};

std::vector<QPDFObjectHandle> ContentStreams(QPDFObjectHandle page) {
  std::vector<QPDFObjectHandle> out;
  QPDFObjectHandle contents = page.getKey("/Contents");
  if (contents.isStream()) {
    out.push_back(contents);
  } else if (contents.isArray()) {
    for (int i = 0; i < contents.getArrayNItems(); ++i) {
      QPDFObjectHandle item = contents.getArrayItem(i);
      if (item.isStream()) out.push_back(item);
    }
  }
  return out;
}

}  // namespace

int64_t PipeBoundedContents(QPDFObjectHandle page, Pipeline* next, int64_t limit) {
  LimitedPipeline limited("bounded page content", next, limit);
  LastByte last(&limited);
  bool first = true;
  for (QPDFObjectHandle& stream : ContentStreams(page)) {
    if (!first && !last.endsLine()) {
      static const unsigned char kNewline = '\n';
      last.write(&kNewline, 1);
    }
    first = false;
    last.Begin();
    // qpdf turns an exception of the pipeline into a failed decoding: the
    // count tells which it was.
    const bool piped = stream.pipeStreamData(&last, 0, qpdf_dl_specialized, true);
    if (limited.passed() > limit) throw DecodeLimitExceeded(limit);
    if (!piped) throw std::runtime_error("a content stream of the page could not be decoded");
  }
  limited.finish();
  return limited.passed();
}

int64_t BoundedContentSize(QPDFObjectHandle page, int64_t limit) {
  Pl_Discard discard;
  return PipeBoundedContents(page, &discard, limit);
}

}  // namespace quarvel::pdf
