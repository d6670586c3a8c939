// The program's entry refuses bad host options before opening anything.
#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "support/build_paths.h"

namespace quarvel {
namespace {

TEST(EntryOptions, BadOptionsEndWithAMessageAndCode2) {
  testing::ScratchDir dir;
  const struct {
    std::vector<std::string> argv;
    // Searched for as a substring of stderr, so a row may give just a fragment: a lone `--no-open`
    // needs only an answer that mentions `--browser`.
    const char* message;
  } cases[] = {
      {{testing::QuarvelBinary(), "--frobnicate"}, "알 수 없는 옵션입니다: --frobnicate"},
      {{testing::QuarvelBinary(), "--browser", "--port", "99999"}, "포트 번호가 잘못되었습니다: 99999"},
      {{testing::QuarvelBinary(), "--no-open"}, "--browser"},
      {{testing::QuarvelBinary(), "--browser", "--no-open", "--script-dialogs", dir.File("missing.json")},
       "대화 상자 답 파일을 읽지 못했습니다"},
  };
  for (const auto& c : cases) {
    auto r = testing::RunCommand(c.argv);
    EXPECT_EQ(r.exitCode, 2) << c.argv.back();
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // Two rows carry a valid `--browser` beside the bad option, so empty output shows that the
    // refusal came before the program had printed anything.
    EXPECT_EQ(r.out, "") << "nothing was started";
  }
}

}  // namespace
}  // namespace quarvel
