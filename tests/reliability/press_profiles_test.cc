// Press profiles from the user against hostile input: a header that claims
// a huge tag table, tags pointing past the end, a description far longer
// than the file, a file of tens of megabytes, a FIFO. Each is read or
// refused with a Korean error within a loose bound of time and memory,
// without reading past its bytes; a cover with such a profile is refused
// before anything is written.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "core/files.h"
#include "cover/sheet_layout.h"
#include "pdf/icc_profile.h"
#include "support/cover_fixtures.h"
#include "support/loose_bound.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

void Put32(std::string& b, size_t at, uint32_t v) {
  if (b.size() < at + 4) b.resize(at + 4, '\0');
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (24 - 8 * i));
}

// A CMYK output profile header of `size` bytes with `tags` tag entries
// declared; entry 0 is 'desc' at `descAt`, `descSize` long.
std::string Profile(uint32_t tags, uint32_t descAt, uint32_t descSize, size_t size = 256) {
  std::string b(size, '\0');
  Put32(b, 0, static_cast<uint32_t>(size));
  b.replace(12, 4, "prtr");
  b.replace(16, 4, "CMYK");
  b.replace(36, 4, "acsp");
  Put32(b, 128, tags);
  b.replace(132, 4, "desc");
  Put32(b, 136, descAt);
  Put32(b, 140, descSize);
  return b;
}

TEST(ReliabilityPressProfiles, HostileProfilesAreReadOrRefusedWithinBounds) {
  testing::ScratchDir dir;
  std::string longDesc = Profile(1, 200, 56);
  longDesc.replace(200, 4, "desc");
  Put32(longDesc, 208, 0xFFFFFFF0u);  // the text's length: far past the file
  std::string mluc = Profile(1, 200, 56);
  mluc.replace(200, 4, "mluc");
  Put32(mluc, 208, 1);
  Put32(mluc, 220, 0x7FFFFFFFu);  // the record's length
  Put32(mluc, 224, 40);
  struct Case {
    const char* name;
    std::string bytes;
    const char* error;  // part of the error; nullptr: read
  };
  const Case cases[] = {
      {"a tag table of four billion entries", Profile(0xFFFFFFFFu, 200, 20), nullptr},
      {"a description past the end", Profile(1, 0xFFFFFF00u, 0xFFu), nullptr},
      {"a description longer than the file", longDesc, nullptr},
      {"a multilingual record longer than the file", mluc, nullptr},
      {"a size field larger than the file", [] {
         std::string b = Profile(1, 200, 20);
         Put32(b, 0, 0x7FFFFFFFu);
         return b;
       }(), "ICC 프로파일이 아닙니다"},
      {"only a header", Profile(1, 200, 20).substr(0, 100), "ICC 프로파일이 아닙니다"},
      {"a profile of 80 MB", Profile(1, 200, 20, size_t{80} << 20), "파일이 너무 큽니다"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File("press.icc");
    ASSERT_TRUE(WriteFileWhole(path, c.bytes).ok());
    const testing::LooseBound bound;
    auto p = pdf::ReadCmykOutputProfile(path);
    bound.Check(c.name, 10, uint64_t{256} << 20);
    if (c.error) {
      ASSERT_FALSE(p.ok());
      EXPECT_NE(p.error().message().find(c.error), std::string::npos) << p.error().message();
      EXPECT_NE(p.error().message().find(path), std::string::npos) << p.error().message();
    } else {
      ASSERT_TRUE(p.ok()) << p.error().message();
      EXPECT_EQ(p->Components(), 4);
      EXPECT_LT(p->description.size(), c.bytes.size());
    }
  }
}

TEST(ReliabilityPressProfiles, AFifoAsTheProfileRefusesTheCoverAtOnce) {
  testing::ScratchDir dir;
  const std::string fifo = dir.File("press.icc");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string src = testing::WriteWorkedExampleSource(dir.File("book.pdf"));
  CoverParams p = testing::WorkedExampleRequest(src);
  p.Pdfx = "x4";
  p.PdfxProfile = fifo;
  const testing::LooseBound bound;
  auto made = CreateCover(p);
  bound.Check("a FIFO", 10);
  ASSERT_FALSE(made.ok());
  EXPECT_NE(made.error().message().find("PDF/X-4 출력 프로파일"), std::string::npos) << made.error().message();
  EXPECT_FALSE(IsRegularFile(dir.File("book_(10mm)_표지.pdf")));
}

}  // namespace
}  // namespace quarvel
