// Small helpers around qpdf shared by the PDF layer.
#pragma once

#include <map>
#include <memory>
#include <string>

#include <qpdf/QPDF.hh>

namespace quarvel::pdf {

// Opens and parses a PDF file with qpdf's default settings (damaged files are
// recovered where qpdf can); warnings are not printed. Only a regular file is
// opened (a FIFO or device is refused at once). Raises on failure.
// An object stream that decodes past kMaxDecodedObjectStreamBytes raises
// DecodeLimitExceeded (pdf/decode_limits.h) before qpdf reads an object of it.
std::unique_ptr<QPDF> OpenQpdf(const std::string& path);

// Decodes each object stream the cross-reference names (counted, not kept)
// and raises DecodeLimitExceeded for one past kMaxDecodedObjectStreamBytes:
// qpdf would decode it whole in memory on the first object asked of it.
void CheckObjectStreams(QPDF& q);

// Documents read once per path for the life of the object, for code that
// asks about many pages of the same few files. A file that cannot be read is
// remembered as such (Get gives null for it every time).
class OpenedDocuments {
 public:
  QPDF* Get(const std::string& path);

 private:
  std::map<std::string, std::unique_ptr<QPDF>> docs_;
};

// Bytes compressed as a Flate stream's data.
std::string Deflate(const std::string& in);

// A new, empty document whose warnings are not printed.
std::unique_ptr<QPDF> NewQpdf();

// A page's /Rotate in whole degrees (a fraction is cut off), not yet
// normalised. A value that is not a number, or not one a long long holds
// (infinite, NaN, huge), is no rotation.
long long RotateAttributeDegrees(QPDFObjectHandle rotate);

}  // namespace quarvel::pdf
