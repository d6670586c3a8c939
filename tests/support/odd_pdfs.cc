/*
 * Small encoders and RawPdf build each PDF as a string, and WriteOddPdfCorpus writes these to disk
 * and lists each with the outcome expected of a reader. Most cases start from the one-page file of
 * OnePage and change one object, one dictionary entry or a few bytes. The order matters near the
 * end: the object stream, encryption and absolute link cases need plain.pdf, which the first case
 * writes. The folder above `dir` must be writable too, since one link target is put there.
 */
#include "support/odd_pdfs.h"

#include <unistd.h>

#include <cstdio>
#include <map>
#include <stdexcept>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include "core/files.h"
#include "pdf/qpdf_util.h"

namespace quarvel::testing {
namespace {

// A PDF written from object bodies, with a classic cross-reference table of
// one subsection per object (so that huge object numbers cost nothing).
std::string RawPdf(const std::map<long long, std::string>& objects, long long root = 1,
                   const std::string& trailerExtra = "") {
  // Bytes above 127 in the second line mark the file as binary, by PDF convention.
  std::string out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
  std::map<long long, size_t> offsets;
  for (const auto& [num, body] : objects) {
    // The offset is taken before the object's text is added, so it points at the object number.
    offsets[num] = out.size();
    out += std::to_string(num) + " 0 obj\n" + body + "\nendobj\n";
  }
  size_t xref = out.size();
  // Object 0 is the free entry that a classic table starts with.
  out += "xref\n0 1\n0000000000 65535 f \n";
  for (const auto& [num, at] : offsets) {
    char line[32];
    // Each entry must be exactly 20 bytes, which is why a space stands before the newline: 10
    // digits, a space, 5 digits, a space, the letter, a space and the line end.
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", at);
    out += std::to_string(num) + " 1\n" + line;
  }
  // /Size is the highest object number plus one, and the map is ordered, so the last key gives it:
  // objects 1 to 4 make 5. Gaps in the numbering do not matter.
  long long size = objects.empty() ? 1 : objects.rbegin()->first + 1;
  out += "trailer\n<< /Size " + std::to_string(size) + " /Root " + std::to_string(root) +
         " 0 R" + trailerExtra + " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return out;
}

std::string Stream(const std::string& data, const std::string& dictExtra = "") {
  // /Length counts the data alone; the newline before endstream is not part of it.
  return "<< /Length " + std::to_string(data.size()) + dictExtra + " >>\nstream\n" + data +
         "\nendstream";
}

const std::string kContent = "0 0 1 rg 20 20 200 300 re f\n1 0 0 rg 300 400 100 100 re f\n";

// The usual four objects: catalog, page tree, one page, its content; the
// page dictionary's entries can be replaced.
std::map<long long, std::string> OnePage(const std::string& pageEntries =
                                             "/MediaBox [0 0 595 842]",
                                         const std::string& content = Stream(kContent)) {
  // Callers replace entries by these numbers, so 2 must stay the page tree, 3 the page and 4 the
  // content.
  return {{1, "<< /Type /Catalog /Pages 2 0 R >>"},
          {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
          {3, "<< /Type /Page /Parent 2 0 R " + pageEntries +
                  " /Resources << >> /Contents 4 0 R >>"},
          {4, content}};
}

std::string Ascii85(const std::string& in) {
  std::string out;
  for (size_t i = 0; i < in.size(); i += 4) {
    // Up to four bytes form one big-endian number, with zeros for the missing ones, and are
    // written as base-85 digits from '!'. A short group of n bytes keeps its first n + 1 digits:
    // the single byte "a" becomes "@/".
    unsigned long v = 0;
    size_t n = std::min<size_t>(4, in.size() - i);
    for (size_t k = 0; k < 4; ++k) {
      v = v * 256 + (k < n ? static_cast<unsigned char>(in[i + k]) : 0);
    }
    // The short form 'z' stands for four zero bytes, so a shorter group of zeros must be written
    // out in digits.
    if (n == 4 && v == 0) {
      out += 'z';
      continue;
    }
    char c[5];
    for (int k = 4; k >= 0; --k) {
      c[k] = static_cast<char>('!' + v % 85);
      v /= 85;
    }
    out.append(c, n + 1);
  }
  return out + "~>";
}

// Literal runs of at most 128 bytes and the end marker.
std::string RunLength(const std::string& in) {
  std::string out;
  for (size_t i = 0; i < in.size(); i += 128) {
    size_t n = std::min<size_t>(128, in.size() - i);
    // The length byte is one less than the run: 128 bytes give 127, 5 bytes give 4. The value 128
    // is left for the end marker.
    out += static_cast<char>(n - 1);
    out += in.substr(i, n);
  }
  return out + static_cast<char>(128);
}

// LZW with 9-bit literal codes only, the table cleared before it would need
// wider codes.
std::string Lzw(const std::string& in) {
  std::string out;
  unsigned long bits = 0;
  int count = 0;
  // Codes enter at the low end and whole bytes leave from the top, with count telling how many
  // bits are waiting. The first code, 256, gives the byte 0x80 and leaves one zero bit. At most 7
  // bits wait between calls, so old bits that shift out of the top have already been written.
  auto put = [&](unsigned code) {
    bits = (bits << 9) | code;
    count += 9;
    while (count >= 8) {
      out += static_cast<char>((bits >> (count - 8)) & 0xff);
      count -= 8;
    }
  };
  for (size_t i = 0; i < in.size(); ++i) {
    // A decoder adds one table entry for each code after the first, starting at 258. After 200
    // literals it has reached 456, still below the point where codes become 10 bits wide.
    if (i % 200 == 0) put(256);
    put(static_cast<unsigned char>(in[i]));
  }
  put(257);
  // The last bits are moved to the top of a byte and filled up with zeros.
  if (count > 0) out += static_cast<char>((bits << (8 - count)) & 0xff);
  return out;
}

void Write(const std::string& path, const std::string& bytes) {
  // A failed write stops the corpus here, so that a test does not take a file that was never made
  // for a reader's refusal.
  if (!WriteFileWhole(path, bytes).ok()) throw std::runtime_error("cannot write " + path);
}

// Rewrites a good file with qpdf and `configure` applied to the writer.
template <class F>
void Rewrite(const std::string& from, const std::string& to, F configure) {
  auto q = pdf::OpenQpdf(from);
  // The writer works on the document behind q, so q has to live until write() is done.
  QPDFWriter w(*q, to.c_str());
  configure(w);
  w.write();
}

}  // namespace

std::vector<OddPdf> WriteOddPdfCorpus(const std::string& dir) {
  std::vector<OddPdf> out;
  using enum OddOutcome;
  // Writes the bytes and lists the file in one step; without an outcome, a cover and a refusal are
  // both accepted.
  auto add = [&](const std::string& name, const std::string& file, const std::string& bytes,
                 OddOutcome outcome = kEither) {
    std::string path = dir + "/" + file;
    Write(path, bytes);
    out.push_back({name, path, outcome});
  };

  const std::string plain = RawPdf(OnePage());
  add("plain page", "plain.pdf", plain, kCover);

  // Truncated and broken files.
  for (size_t cut : {size_t{10}, plain.size() / 3, plain.size() * 2 / 3, plain.size() - 8}) {
    // Ten bytes hold just the version line and one '%', so nothing is left to repair. The cut of 8
    // from the end removes the end marker and also the last digit of the startxref offset.
    add("truncated at " + std::to_string(cut), "cut" + std::to_string(cut) + ".pdf",
        plain.substr(0, cut), cut == 10 ? kRefusal : kEither);
  }
  {
    std::string broken = plain;
    // Only entries in use match this text; the free entry ends in 'f'.
    for (size_t at = broken.find(" 00000 n"); at != std::string::npos;
         at = broken.find(" 00000 n", at + 1)) {
      // The ten digits before the match are the offset. The new ones have the same length, so
      // nothing moves, and they point into the version line.
      broken.replace(at - 10, 10, "0000000003");
    }
    add("every xref offset wrong", "badxref.pdf", broken);
    std::string nowhere = plain.substr(0, plain.rfind("startxref")) + "startxref\n999999\n%%EOF\n";
    add("startxref points nowhere", "startxref.pdf", nowhere);
    // The first "xref" with a line end is the table's own keyword, so the table, the trailer and
    // startxref all go.
    add("no xref at all", "noxref.pdf", plain.substr(0, plain.find("xref\n")));
  }
  add("empty file", "empty.pdf", "", kRefusal);
  add("not a PDF", "text.pdf", "<html><body>no pdf here</body></html>", kRefusal);

  // Page trees.
  add("no pages", "nopages.pdf",
      RawPdf({{1, "<< /Type /Catalog /Pages 2 0 R >>"}, {2, "<< /Type /Pages /Kids [] /Count 0 >>"}}),
      kRefusal);
  add("no page tree", "nopagetree.pdf", RawPdf({{1, "<< /Type /Catalog >>"}}), kRefusal);
  // The trailer names object 7 as the root, and the file has no such object.
  add("no catalog", "nocatalog.pdf", RawPdf({{2, "<< /Type /Pages /Kids [] /Count 0 >>"}}, 7),
      kRefusal);
  {
    auto loop = OnePage();
    // The page tree node lists itself as its second child.
    loop[2] = "<< /Type /Pages /Kids [3 0 R 2 0 R] /Count 2 >>";
    add("page tree loop", "loop.pdf", RawPdf(loop));
    auto lying = OnePage();
    lying[2] = "<< /Type /Pages /Kids [3 0 R] /Count 1000 >>";
    add("count says 1000", "count1000.pdf", RawPdf(lying));
    lying[2] = "<< /Type /Pages /Kids [3 0 R] /Count -5 >>";
    add("negative count", "countneg.pdf", RawPdf(lying));
    // The page has no box of its own, so size and rotation must come from the parent node.
    auto inherited = OnePage("");
    inherited[2] = "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 400 600] /Rotate 90 >>";
    add("media box and rotation inherited", "inherited.pdf", RawPdf(inherited), kCover);
  }

  // Media boxes: a page without a usable size cannot be placed on a cover.
  // PDF numbers have no exponent: these are written out in digits.
  const std::string kHuge = "1" + std::string(30, '0') + ".0";
  // With 401 digits this is beyond the largest double, about 1.8e308, while kHuge (10 to the 30th)
  // still fits in one.
  const std::string kBeyondDouble = "1" + std::string(400, '0');
  const struct {
    const char* name;
    std::string entries;
    OddOutcome outcome;
  } boxes[] = {
      {"missing media box", "", kRefusal},
      {"zero media box", "/MediaBox [0 0 0 0]", kRefusal},
      {"negative media box", "/MediaBox [0 0 -595 -842]", kEither},
      {"reversed media box", "/MediaBox [595 842 0 0]", kEither},
      {"huge media box", "/MediaBox [0 0 " + kHuge + " " + kHuge + "]", kRefusal},
      {"media box beyond a double", "/MediaBox [0 0 " + kBeyondDouble + " 842]", kRefusal},
      {"media box in exponent notation", "/MediaBox [0 0 5.95e2 8.42e2]", kRefusal},
      {"non-numeric media box", "/MediaBox [0 0 /Wide (tall)]", kRefusal},
      {"short media box", "/MediaBox [0 0 595]", kRefusal},
      {"media box is a name", "/MediaBox /A4", kRefusal},
      {"one-point media box", "/MediaBox [0 0 1 1]", kEither},
  };
  int n = 0;
  for (const auto& b : boxes) {
    // Files are numbered because the case names contain spaces; the names go into the listing
    // only.
    add(b.name, "box" + std::to_string(n++) + ".pdf", RawPdf(OnePage(b.entries)), b.outcome);
  }

  // Rotations: numbers of any size turn the page or not at all; what is not
  // a number (or not one a reader accepts) may be refused with the file.
  const std::pair<std::string, OddOutcome> rotations[] = {
      {"45", kCover},
      {"-90", kCover},
      {"90.5", kCover},
      {"-2147483649", kCover},
      {"450", kCover},
      {"9" + std::string(400, '0') + ".5", kCover},
      {"-9223372036854775809", kEither},
      {"1e12", kEither},
      {"/Ninety", kEither},
      {"(90)", kEither},
  };
  n = 0;
  for (const auto& [r, outcome] : rotations) {
    // The name is cut to 24 characters because one value has over 400 digits. The file name uses
    // the counter, since a value such as "/Ninety" holds a slash.
    add("rotation " + r.substr(0, 24), "rot" + std::to_string(n++) + ".pdf",
        RawPdf(OnePage("/MediaBox [0 0 595 842] /Rotate " + r)), outcome);
  }

  // Filters.
  const std::string box = "/MediaBox [0 0 595 842]";
  add("unknown filter", "nofilter.pdf",
      RawPdf(OnePage(box, Stream(kContent, " /Filter /NoSuchDecode"))));
  // The data starts like a zlib stream, but what follows is plain text.
  add("damaged Flate data", "badflate.pdf",
      RawPdf(OnePage(box, Stream("x\x9c not deflate at all", " /Filter /FlateDecode"))));
  add("ASCII85 content", "a85.pdf",
      RawPdf(OnePage(box, Stream(Ascii85(kContent), " /Filter /ASCII85Decode"))), kCover);
  // PDF allows the short name /A85 for inline images, not for a stream like this one.
  add("short ASCII85 name", "a85short.pdf",
      RawPdf(OnePage(box, Stream(Ascii85(kContent), " /Filter /A85"))));
  // Both characters lie above 'u', the highest base-85 digit.
  add("damaged ASCII85 data", "a85bad.pdf",
      RawPdf(OnePage(box, Stream("vvvvv{{{{~>", " /Filter /ASCII85Decode"))));
  add("LZW content", "lzw.pdf", RawPdf(OnePage(box, Stream(Lzw(kContent), " /Filter /LZWDecode"))),
      kCover);
  add("RunLength content", "rl.pdf",
      RawPdf(OnePage(box, Stream(RunLength(kContent), " /Filter /RunLengthDecode"))), kCover);
  add("filter list with a bad member", "filterlist.pdf",
      RawPdf(OnePage(box, Stream(kContent, " /Filter [/RunLengthDecode /Bogus]"))));
  // The filter names stand in a title string, and the page content itself is not encoded. A reader
  // that searches the bytes for filter names would be misled.
  add("title names ASCII85Decode", "title.pdf",
      RawPdf(
          [&] {
            auto objs = OnePage();
            objs[9] = "<< /Title (All about ASCII85Decode and /A85) >>";
            return objs;
          }(),
          1, " /Info 9 0 R"),
      kCover);
  // The stated length runs past the end of the file, so a reader has to look for endstream to find
  // the data.
  add("stream length lies", "length.pdf",
      RawPdf(OnePage(box, "<< /Length 99999 >>\nstream\n" + kContent + "\nendstream")));

  // Contents.
  {
    auto arrays = OnePage(box);
    // /Contents leads to object 5, an array naming two streams, so a reader must resolve a
    // reference twice to reach them.
    arrays[3] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << >> /Contents 5 0 R >>";
    arrays[5] = "[4 0 R 6 0 R]";
    arrays[6] = Stream("0 1 0 rg 100 100 50 50 re f\n");
    add("indirect content array", "arrays.pdf", RawPdf(arrays), kCover);
    auto missing = OnePage(box);
    // Object 77 does not exist, and this page has no /Resources either.
    missing[3] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 77 0 R >>";
    add("contents missing", "nocontents.pdf", RawPdf(missing));
    auto huge = OnePage(box);
    huge.erase(4);
    // The content moves to a number just under the 32-bit signed limit of 2147483647. A reader
    // that sizes its object table by /Size would ask for over two billion entries.
    huge[3] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << >> /Contents 2147483000 0 R >>";
    huge[2147483000] = Stream(kContent);
    add("huge object number", "hugeobj.pdf", RawPdf(huge));
    auto deep = OnePage(box);
    // 5000 arrays inside each other test a parser that calls itself for each level. The content
    // does not use the entry.
    deep[3] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Deep " +
              std::string(5000, '[') + std::string(5000, ']') + " >> /Contents 4 0 R >>";
    add("deeply nested array", "deep.pdf", RawPdf(deep));
  }

  // Written by qpdf: object streams and encryption.
  const std::string plainPath = dir + "/plain.pdf";
  Rewrite(plainPath, dir + "/objstm.pdf", [](QPDFWriter& w) {
    w.setObjectStreamMode(qpdf_o_generate);
  });
  out.push_back({"object streams", dir + "/objstm.pdf", kCover});
  Rewrite(plainPath, dir + "/locked.pdf", [](QPDFWriter& w) {
    // The user password is not empty, so the file cannot be opened without being given one.
    w.setR6EncryptionParameters("user", "owner", true, true, true, true, true, true,
                                qpdf_r3p_full, true);
  });
  out.push_back({"encrypted with a user password", dir + "/locked.pdf", kRefusal});
  Rewrite(plainPath, dir + "/ownerlocked.pdf", [](QPDFWriter& w) {
    // An empty user password lets a reader open the file without asking, though it is still
    // encrypted.
    w.setR6EncryptionParameters("", "owner", true, true, true, true, true, true,
                                qpdf_r3p_full, true);
  });
  out.push_back({"encrypted without a user password", dir + "/ownerlocked.pdf", kCover});

  // Names and links.
  add("Korean name with spaces", "한글 이름 표지.pdf", plain, kCover);
  add("quotes in the name", "it's \"quoted\".pdf", plain, kCover);
  // The target lies outside `dir` and is not listed itself, so it is reached through the link
  // alone.
  Write(dir + "/../odd-link-target.pdf", plain);
  // The target is resolved from the link's own folder, not from the working directory. A link that
  // cannot be made, for example because it is already there, is left out of the list.
  if (::symlink("../odd-link-target.pdf", (dir + "/relative-link.pdf").c_str()) == 0) {
    out.push_back({"relative symbolic link", dir + "/relative-link.pdf", kCover});
  }
  // The target is plainPath as it was given, so the link is absolute when `dir` is.
  if (::symlink(plainPath.c_str(), (dir + "/absolute-link.pdf").c_str()) == 0) {
    out.push_back({"absolute symbolic link", dir + "/absolute-link.pdf", kCover});
  }
  // No case writes nowhere.pdf, so the link has nothing to open.
  if (::symlink("nowhere.pdf", (dir + "/dangling-link.pdf").c_str()) == 0) {
    out.push_back({"dangling symbolic link", dir + "/dangling-link.pdf", kRefusal});
  }
  return out;
}

}  // namespace quarvel::testing
