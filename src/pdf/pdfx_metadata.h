// The identification of a PDF/X-4 file: the document information
// dictionary, the XMP metadata stream of the catalogue, and the output intent
// naming the press condition with its CMYK profile. The two dates and the
// title are the same in the Info dictionary and in the XMP packet.
#pragma once

#include <ctime>
#include <string>

#include <qpdf/QPDF.hh>

#include "pdf/icc_profile.h"

namespace quarvel::pdf {

inline constexpr const char* kPdfx4Version = "PDF/X-4";

struct PdfxIdentity {
  std::string title;     // the cover's file name
  std::time_t made = 0;  // creation and modification time
  std::string producer;  // the program and its version
};

// "D:20270102154500+00'00'": a PDF date in UTC.
std::string PdfDate(std::time_t t);
// "2027-01-02T15:45:00Z": the same instant in XMP's form.
std::string XmpDate(std::time_t t);

// The XMP packet of `id`, carrying the PDF/X-4 version.
std::string PdfxXmp(const PdfxIdentity& id);

// Marks `doc` as PDF/X-4: Info (Title, CreationDate, ModDate, Producer,
// /Trapped /False, GTS_PDFXVersion), /Metadata and /OutputIntents with
// `press` as the DestOutputProfile. The header version must be 1.6 or higher
// (the writer's business).
void IdentifyAsPdfx4(QPDF& doc, const PdfxIdentity& id, const IccProfile& press);

// An ICCBased colour space on `profile`, as an indirect stream of `doc`.
QPDFObjectHandle IccBasedSpace(QPDF& doc, const IccProfile& profile);

}  // namespace quarvel::pdf
