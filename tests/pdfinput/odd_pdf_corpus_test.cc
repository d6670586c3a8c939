// Every damaged or odd PDF of the corpus, read for its pages and made into a
// one-set cover: a Korean error or a cover that qpdf --check accepts, in
// bounded time, and no temporary file left behind.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "app/app.h"
#include "core/files.h"
#include "support/odd_pdfs.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

using testing::ScratchDir;
using testing::TempDirOverride;

bool HasHangul(const std::string& text) {
  // Hangul syllables U+AC00..U+D7A3 start with the UTF-8 bytes EA..ED.
  for (size_t i = 0; i + 2 < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0xEA && c <= 0xED) return true;
  }
  return false;
}

// What the call left in the temporary folder, besides the crash log and the
// kept (empty) spine folders.
std::vector<std::string> LeftInTemp(const TempDirOverride& tmp) {
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::recursive_directory_iterator(tmp.path())) {
    std::string name = e.path().filename().string();
    if (e.is_directory() || name == "quarvel_crash.log") continue;
    left.push_back(e.path().string());
  }
  return left;
}

TEST(OddPdfCorpus, KoreanErrorOrACheckedCoverAndNothingLeft) {
  ScratchDir dir;
  TempDirOverride tmp;
  ASSERT_TRUE(MakeDirAll(dir.File("corpus"), 0755).ok());
  const auto corpus = testing::WriteOddPdfCorpus(dir.File("corpus"));
  ASSERT_GE(corpus.size(), 50u);
  App app(AppOptions{dir.File("quarvel.cfg")});
  int covers = 0, refusals = 0;
  for (const testing::OddPdf& pdf : corpus) {
    SCOPED_TRACE(pdf.name);
    auto started = std::chrono::steady_clock::now();

    OpResult info = app.Call("GetPageInfo", Json::array({pdf.path}));
    if (info) {
      ASSERT_TRUE(info.value().is_array());
      EXPECT_FALSE(info.value().empty());
    } else {
      EXPECT_TRUE(HasHangul(info.error().message())) << info.error().message();
    }

    Json front = {{"pageLabel", "00001"}, {"pageNo", 1}, {"widthMM", 210}, {"heightMM", 297},
                  {"filePath", pdf.path}};
    Json spine = {{"pageLabel", "blank"}, {"filePath", "None"}};
    Json request = {{"coverPages", Json::array({front, spine, front})}, {"thickness", 10},
                    {"bleed", 3}, {"useCropMark", true}};
    OpResult made = app.Call("MakeCoverQuiet", Json::array({request}));
    if (made) {
      ++covers;
      std::string cover = made.value().get<std::string>();
      auto check = testing::RunCommand({"qpdf", "--check", cover});
      EXPECT_EQ(check.exitCode, 0) << cover << "\n" << check.out << check.err;
      RemoveQuietly(cover);
    } else {
      ++refusals;
      EXPECT_TRUE(HasHangul(made.error().message())) << made.error().message();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
    EXPECT_EQ(LeftInTemp(tmp), std::vector<std::string>{});
  }
  // The corpus holds both kinds.
  EXPECT_GT(covers, 5);
  EXPECT_GT(refusals, 5);
}

}  // namespace
}  // namespace quarvel
