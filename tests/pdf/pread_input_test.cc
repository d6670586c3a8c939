#include "pdf/pread_input.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>

#include <qpdf/FileInputSource.hh>
#include <qpdf/QPDF.hh>

#include "pdf/qpdf_util.h"
#include "support/pdf_fixtures.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

using testing::FixturePage;
using testing::ScratchDir;
using testing::WriteFixturePdf;

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

pdf::PreadInputSource Open(const std::string& path) {
  return pdf::PreadInputSource(UniqueFd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)), path);
}

// Text spanning several read windows, with runs of \r and \n that straddle
// the windows' edges and a file that ends in the middle of a line.
std::string LinesAcrossWindows() {
  std::string text;
  std::mt19937 random(7);
  while (text.size() < 40000) {
    text.append(random() % 9000, 'x');
    const char* ends[] = {"\n", "\r\n", "\r", "\n\n\r\n", "\r\r"};
    text += ends[random() % 5];
  }
  text.replace(8190, 4, "\r\n\r\n");  // around the end of the first 8 KB window
  return text + "tail";
}

// The same moves on both sources give the same bytes, positions and offsets.
TEST(PreadInputSource, BehavesAsQpdfsFileSource) {
  ScratchDir dir;
  const std::string path = dir.File("lines.txt");
  const std::string text = LinesAcrossWindows();
  WriteText(path, text);
  pdf::PreadInputSource ours = Open(path);
  FileInputSource theirs(path.c_str());

  std::mt19937 random(11);
  for (int step = 0; step < 3000; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    switch (random() % 6) {
      case 0: {
        // Within the file: past its end a C stream's position is the C
        // library's own affair, and qpdf only goes there on damaged files.
        const qpdf_offset_t at = random() % (text.size() + 1);
        ours.seek(at, SEEK_SET);
        theirs.seek(at, SEEK_SET);
        break;
      }
      case 1: {
        const qpdf_offset_t back = -static_cast<qpdf_offset_t>(random() % 100);
        ours.seek(back, SEEK_END);
        theirs.seek(back, SEEK_END);
        break;
      }
      case 2: {
        const size_t n = random() % 3 == 0 ? 20000 : random() % 300;
        std::string a(n, '\0'), b(n, '\0');
        ASSERT_EQ(ours.read(a.data(), n), theirs.read(b.data(), n));
        ASSERT_EQ(a, b);
        ASSERT_EQ(ours.getLastOffset(), theirs.getLastOffset());
        break;
      }
      case 3:
        ASSERT_EQ(ours.findAndSkipNextEOL(), theirs.findAndSkipNextEOL());
        break;
      case 4: {
        char a = 0, b = 0;
        if (ours.read(&a, 1) == 1 && theirs.read(&b, 1) == 1) {
          ours.unreadCh(a);
          theirs.unreadCh(b);
        }
        break;
      }
      case 5: {
        const qpdf_offset_t move = static_cast<qpdf_offset_t>(random() % 200) - 100;
        if (theirs.tell() + move >= 0 && theirs.tell() + move <= static_cast<qpdf_offset_t>(text.size())) {
          ours.seek(move, SEEK_CUR);
          theirs.seek(move, SEEK_CUR);
        }
        break;
      }
    }
    ASSERT_EQ(ours.tell(), theirs.tell());
  }
}

TEST(PreadInputSource, RefusesSeekingBeforeTheStart) {
  ScratchDir dir;
  WriteText(dir.File("a.txt"), "abc");
  pdf::PreadInputSource source = Open(dir.File("a.txt"));
  EXPECT_THROW(source.seek(-1, SEEK_SET), std::runtime_error);
  EXPECT_THROW(source.seek(-4, SEEK_END), std::runtime_error);
  source.seek(-3, SEEK_END);
  char c = 0;
  ASSERT_EQ(source.read(&c, 1), 1u);
  EXPECT_EQ(c, 'a');
}

// A file cut short while it is open reads as ending early: no stale bytes
// from the window, no crash.
TEST(PreadInputSource, FileCutShortWhileOpenEndsEarly) {
  ScratchDir dir;
  const std::string path = dir.File("cut.txt");
  WriteText(path, std::string(20000, 'a'));
  pdf::PreadInputSource source = Open(path);
  char buf[100];
  ASSERT_EQ(source.read(buf, 10), 10u);
  ASSERT_EQ(::truncate(path.c_str(), 5), 0);
  source.seek(12000, SEEK_SET);
  EXPECT_EQ(source.read(buf, sizeof buf), 0u);
  source.seek(0, SEEK_SET);
  EXPECT_EQ(source.read(buf, sizeof buf), 5u);
}

// Opening through it: pages and their objects as qpdf reads them from a
// file, also for a file whose cross-reference table must be rebuilt.
TEST(PreadInputSource, OpensPdfsForQpdf) {
  ScratchDir dir;
  const std::string good = dir.File("good.pdf");
  FixturePage small;
  small.width = 420;
  small.height = 595;
  WriteFixturePdf(good, {FixturePage{}, small});
  std::unique_ptr<QPDF> pdf = pdf::OpenQpdf(good);
  std::vector<QPDFObjectHandle> pages = pdf->getAllPages();
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_DOUBLE_EQ(pages[1].getKey("/MediaBox").getArrayItem(2).getNumericValue(), 420);

  // The same file with its table's offsets spoiled.
  std::ifstream in(good, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t xref = bytes.rfind("xref");
  ASSERT_NE(xref, std::string::npos);
  for (size_t i = bytes.find("0000", xref + 10); i != std::string::npos && i < bytes.size() - 40; i = bytes.find("0000", i + 20)) {
    bytes[i + 9] = bytes[i + 9] == '1' ? '2' : '1';
  }
  const std::string damaged = dir.File("damaged.pdf");
  WriteText(damaged, bytes);
  std::unique_ptr<QPDF> repaired = pdf::OpenQpdf(damaged);
  EXPECT_EQ(repaired->getAllPages().size(), 2u);
}

}  // namespace
}  // namespace quarvel
