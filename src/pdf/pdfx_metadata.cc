/*
 * Writes one identity into a document twice, as Info entries and as an XMP packet, and adds an
 * output intent holding the press profile. The dates in both records are formatted in UTC from the
 * single `made` time, and the title and producer come from the same fields, so the records agree.
 * Existing Info, metadata and output intents of the document are replaced, not merged. The streams
 * are created inside the document passed in, so a handle from IccBasedSpace belongs to that
 * document.
 */
#include "pdf/pdfx_metadata.h"

#include <cstdio>
#include <cstdint>
#include <functional>

#include "core/strings.h"

namespace quarvel::pdf {
namespace {

// The suffixes +00'00' and Z in the date formats are literal text, so they are true only because
// the time is broken down as UTC here. A local time would be written with a wrong offset.
std::tm Utc(std::time_t t) {
  std::tm tm{};
  gmtime_r(&t, &tm);
  return tm;
}

std::string TimeText(std::time_t t, const char* format) {
  const std::tm tm = Utc(t);
  // The longer of the two formats gives 23 characters for a four-digit year, which fits with its
  // terminating null.
  char buf[64];
  std::strftime(buf, sizeof buf, format, &tm);
  return buf;
}

// A stable uuid for the file's identity, from its title and time.
std::string Uuid(const PdfxIdentity& id) {
  // The newline keeps title and time apart: without it, title "a1" with time 2 and title "a" with
  // time 12 would both hash "a12".
  const uint64_t a = std::hash<std::string>{}(id.title + "\n" + std::to_string(id.made));
  const uint64_t b = std::hash<std::string>{}(std::to_string(id.made) + "\n" + id.producer + id.title);
  char buf[48];
  // The literal 4 and a stand at the version and variant digits of a UUID. The shifts and masks
  // cut the hashes to the widths of the remaining digits, 8, 4, 3, 3 and 12, since a larger value
  // would widen its group and break the form.
  std::snprintf(buf, sizeof buf, "%08x-%04x-4%03x-a%03x-%012llx", static_cast<unsigned>(a >> 32),
                static_cast<unsigned>(a >> 16 & 0xffff), static_cast<unsigned>(a & 0xfff),
                static_cast<unsigned>(b >> 48 & 0xfff),
                static_cast<unsigned long long>(b & 0xffffffffffffull));
  return buf;
}

// newUnicodeString takes UTF-8 and picks a PDF text encoding that can hold it, so a title outside
// ASCII stays readable.
QPDFObjectHandle Text(const std::string& s) { return QPDFObjectHandle::newUnicodeString(s); }

QPDFObjectHandle ProfileStream(QPDF& doc, const IccProfile& profile) {
  QPDFObjectHandle stream = QPDFObjectHandle::newStream(&doc, profile.bytes);
  // /N has to match the profile's own number of channels, because a reader takes that many
  // operands for each colour.
  stream.getDict().replaceKey("/N", QPDFObjectHandle::newInteger(profile.Components()));
  return stream;
}

}  // namespace

std::string PdfDate(std::time_t t) { return TimeText(t, "D:%Y%m%d%H%M%S+00'00'"); }

std::string XmpDate(std::time_t t) { return TimeText(t, "%Y-%m-%dT%H:%M:%SZ"); }

std::string PdfxXmp(const PdfxIdentity& id) {
  const std::string date = XmpDate(id.made);
  const std::string uuid = Uuid(id);
  // The std::string around the first literal makes each following + a concatenation. The three
  // escaped bytes are the UTF-8 byte order mark. Title and producer go through EscapeXml because a
  // bare & or < in them would make the packet malformed.
  return std::string("<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n") +
         "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
         " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
         "  <rdf:Description rdf:about=\"\"\n"
         "    xmlns:dc=\"http://purl.org/dc/elements/1.1/\"\n"
         "    xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"\n"
         "    xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\"\n"
         "    xmlns:xmpMM=\"http://ns.adobe.com/xap/1.0/mm/\"\n"
         "    xmlns:pdfxid=\"http://www.npes.org/pdfx/ns/id/\">\n"
         "   <dc:format>application/pdf</dc:format>\n"
         "   <dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">" + EscapeXml(id.title) +
         "</rdf:li></rdf:Alt></dc:title>\n"
         "   <xmp:CreateDate>" + date + "</xmp:CreateDate>\n"
         "   <xmp:ModifyDate>" + date + "</xmp:ModifyDate>\n"
         "   <xmp:MetadataDate>" + date + "</xmp:MetadataDate>\n"
         "   <xmp:CreatorTool>" + EscapeXml(id.producer) + "</xmp:CreatorTool>\n"
         "   <pdf:Producer>" + EscapeXml(id.producer) + "</pdf:Producer>\n"
         "   <pdf:Trapped>False</pdf:Trapped>\n"
         "   <xmpMM:DocumentID>uuid:" + uuid + "</xmpMM:DocumentID>\n"
         "   <xmpMM:InstanceID>uuid:" + uuid + "</xmpMM:InstanceID>\n"
         "   <xmpMM:VersionID>1</xmpMM:VersionID>\n"
         "   <xmpMM:RenditionClass>default</xmpMM:RenditionClass>\n"
         "   <pdfxid:GTS_PDFXVersion>" + kPdfx4Version + "</pdfxid:GTS_PDFXVersion>\n"
         "  </rdf:Description>\n"
         " </rdf:RDF>\n"
         "</x:xmpmeta>\n"
         "<?xpacket end=\"w\"?>";
}

// Each call embeds the profile again, so keep the returned handle to use one space in many places.
// Being indirect, it is then referred to instead of written out at each use.
QPDFObjectHandle IccBasedSpace(QPDF& doc, const IccProfile& profile) {
  QPDFObjectHandle space = QPDFObjectHandle::newArray();
  space.appendItem(QPDFObjectHandle::newName("/ICCBased"));
  space.appendItem(ProfileStream(doc, profile));
  return doc.makeIndirectObject(space);
}

void IdentifyAsPdfx4(QPDF& doc, const PdfxIdentity& id, const IccProfile& press) {
  QPDFObjectHandle info = QPDFObjectHandle::newDictionary();
  info.replaceKey("/Title", Text(id.title));
  info.replaceKey("/Producer", Text(id.producer));
  info.replaceKey("/Creator", Text(id.producer));
  info.replaceKey("/CreationDate", QPDFObjectHandle::newString(PdfDate(id.made)));
  info.replaceKey("/ModDate", QPDFObjectHandle::newString(PdfDate(id.made)));
  info.replaceKey("/Trapped", QPDFObjectHandle::newName("/False"));
  info.replaceKey("/GTS_PDFXVersion", QPDFObjectHandle::newString(kPdfx4Version));
  doc.getTrailer().replaceKey("/Info", doc.makeIndirectObject(info));

  QPDFObjectHandle root = doc.getRoot();
  QPDFObjectHandle xmp = QPDFObjectHandle::newStream(&doc, PdfxXmp(id));
  xmp.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/Metadata"));
  xmp.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/XML"));
  root.replaceKey("/Metadata", xmp);

  // A profile without a description still needs a non-empty condition name, so "CMYK" stands in
  // for it.
  const std::string condition = press.description.empty() ? "CMYK" : press.description;
  QPDFObjectHandle intent = QPDFObjectHandle::newDictionary();
  intent.replaceKey("/Type", QPDFObjectHandle::newName("/OutputIntent"));
  intent.replaceKey("/S", QPDFObjectHandle::newName("/GTS_PDFX"));
  intent.replaceKey("/OutputConditionIdentifier", Text(condition));
  intent.replaceKey("/OutputCondition", Text(condition));
  intent.replaceKey("/Info", Text(condition));
  intent.replaceKey("/RegistryName", QPDFObjectHandle::newString("http://www.color.org"));
  intent.replaceKey("/DestOutputProfile", ProfileStream(doc, press));
  QPDFObjectHandle intents = QPDFObjectHandle::newArray();
  intents.appendItem(doc.makeIndirectObject(intent));
  root.replaceKey("/OutputIntents", intents);
}

}  // namespace quarvel::pdf
