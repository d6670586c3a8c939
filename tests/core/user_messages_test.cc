// Messages the user reads: each says in Korean what went wrong, keeps the
// system's English text only as its cause, after that, and names no Windows
// program.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <stdexcept>
#include <string>

#include <qpdf/QPDF.hh>

#include "companions/open_combiner.h"
#include "core/files.h"
#include "core/system_error.h"
#include "pdf/page_importer.h"
#include "support/pdf_fixtures.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

// Whether `text` has Korean (a Hangul syllable, UTF-8 lead bytes EA..ED)
// before `cause`, or anywhere when no cause is given.
bool KoreanBefore(const std::string& text, const std::string& cause) {
  // A cause that does not occur in the text fails the check, so a true result also proves that the
  // English text was kept.
  size_t end = cause.empty() ? text.size() : text.find(cause);
  if (end == std::string::npos) return false;
  for (size_t i = 0; i < end; ++i) {
    // Where char is signed, 0xEA would be negative and the range test could never hold.
    // Continuation bytes end at 0xBF, so only a lead byte can match: 가 is EA B0 80, 힣 is ED 9E A3.
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0xEA && c <= 0xED) return true;
  }
  return false;
}

struct Case {
  const char* name;
  std::function<std::string(const testing::ScratchDir&)> message;
  const char* englishCause;  // kept in the message after the Korean, or "" when there is none
};

std::string ErrorOf(const Status& s) { return s.ok() ? std::string("(no error)") : s.error().message(); }

TEST(UserMessages, OpenWithKoreanAndKeepTheEnglishCause) {
  const Case cases[] = {
      {"permission denied", [](auto&) { return SystemError(EACCES).message(); }, "Permission denied"},
      {"disk full", [](auto&) { return SystemError(ENOSPC).message(); }, "No space left on device"},
      {"unknown errno", [](auto&) { return SystemError(EHOSTDOWN).message(); }, "Host is down"},
      {"reading through a file",
       [](const testing::ScratchDir& dir) {
         // "plain" is a file, so using it as a folder in the path gives ENOTDIR rather than
         // ENOENT.
         EXPECT_TRUE(WriteFileWhole(dir.File("plain"), "x").ok());
         auto read = ReadFile(dir.File("plain") + "/inner.pdf");
         return read.ok() ? std::string("(no error)") : read.error().message();
       },
       "Not a directory"},
      {"writing into a missing folder",
       [](const testing::ScratchDir& dir) { return ErrorOf(WriteFileWhole(dir.File("none/cover.pdf"), "x")); },
       "No such file or directory"},
      {"a page past the end",
       [](const testing::ScratchDir& dir) -> std::string {
         testing::WriteFixturePdf(dir.File("one.pdf"), {testing::PageOfMM(100, 100)});
         QPDF out;
         out.emptyPDF();
         pdf::PageImporter importer(out);
         try {
           // The document has one page. Only std::runtime_error is caught: std::out_of_range is a
           // std::logic_error, so it would escape the handler and fail the test.
           importer.Import(dir.File("one.pdf"), 99);
         } catch (const std::runtime_error& e) {
           EXPECT_NE(std::string(e.what()).find("99페이지"), std::string::npos) << e.what();
           return e.what();
         }
         return "(no error)";
       },
       ""},
      {"no PDF combiner beside the program",
       [](const testing::ScratchDir& dir) {
         // The folder is empty and the callback just reports success, so the error has to come
         // from the search for the combiner.
         return ErrorOf(OpenPDFCombinerIn(dir.path(), [](const std::string&, const std::string&) { return Status::Ok(); }));
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case, so "no PDF combiner" does not see files that earlier cases
    // wrote.
    testing::ScratchDir dir;
    const std::string text = c.message(dir);
    EXPECT_TRUE(KoreanBefore(text, c.englishCause)) << text;
    EXPECT_EQ(text.find(".exe"), std::string::npos) << text;
    EXPECT_EQ(text.find("out of range"), std::string::npos) << text;
  }
}

TEST(UserMessages, SystemErrorKeepsTheCauseAndTellsAMissingPath) {
  // ENOENT gets a kind of its own, so callers can tell a missing path without reading the text;
  // EACCES below stays kFailed.
  const Error missing = SystemError(ENOENT);
  EXPECT_TRUE(missing.Is(ErrorKind::kNotFound));
  ASSERT_NE(missing.cause(), nullptr);
  EXPECT_EQ(missing.cause()->message(), "No such file or directory");
  EXPECT_TRUE(SystemError(EACCES).Is(ErrorKind::kFailed));
  // Without an argument SystemError takes the current errno, so no call that might change it may
  // come between these two lines.
  errno = EROFS;
  EXPECT_EQ(SystemError().cause()->message(), "Read-only file system");
}

}  // namespace
}  // namespace quarvel
