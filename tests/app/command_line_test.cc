// The command line through the real executable.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "app/app.h"
#include "app/command_line.h"
#include "app/operation_table.h"
#include "hosts/host_options.h"
#include "support/build_paths.h"
#include "support/pdf_fixtures.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

using testing::RunCommand;

TEST(CommandLine, CalcThickness) {
  struct Case {
    const char* args;
    const char* want;
  };
  const Case cases[] = {
      {"[200,94,true]", "9.4\n"}, {"[200,94,false]", "18.8\n"}, {"[125,100,true]", "6.2\n"},
      {"[115,100,true]", "5.8\n"}, {"[101,94,true]", "4.7\n"},
  };
  for (const auto& c : cases) {
    auto r = RunCommand({testing::QuarvelBinary(), "call", "CalcThickness", c.args});
    EXPECT_EQ(r.exitCode, 0) << c.args << r.err;
    EXPECT_EQ(r.out, c.want) << c.args;
  }
}

// The operation itself refusing its arguments: exit 1 with its Korean text.
TEST(CommandLine, OperationErrorsExitWithOneAndText) {
  struct Case {
    std::vector<std::string> argv;
    const char* wantErr;
  };
  // The first row has a string where a number belongs, the second one argument too few; the last
  // pins only the operation's name in the message, not its wording.
  const Case cases[] = {
      {{testing::QuarvelBinary(), "call", "CalcThickness", "[\"200\",94,true]"}, "1번째 인수가 잘못되었습니다"},
      {{testing::QuarvelBinary(), "call", "CalcThickness", "[200,94]"}, "인수 3개가 필요하지만 2개를 받았습니다"},
      {{testing::QuarvelBinary(), "call", "MakeCoverQuiet", "[5]"}, "MakeCoverQuiet"},
  };
  for (const auto& c : cases) {
    auto r = RunCommand(c.argv);
    EXPECT_EQ(r.exitCode, 1) << c.argv.back();
    EXPECT_NE(r.err.find(c.wantErr), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty());
  }
}

// A line that cannot be understood: exit 2 at once, a Korean message, a
// pointer to where the usage is read, nothing on standard output, and never
// a window or a host (a host would not end: `timeout` would end it with 124).
TEST(CommandLine, UsageErrorsExitWithTwoAndAPointerToTheUsage) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
    const char* hint;
  };
  // Balanced and valid as JSON, 300 arrays deep, so it is refused for its depth and not for its
  // syntax.
  const std::string deep = std::string(300, '[') + std::string(300, ']');
  // The hint depends on how far the line was understood: a missing or unknown operation points to
  // the list, a bad option or argument of `call` to its own help, and the rest to the general
  // help.
  const Case cases[] = {
      {{"version"}, "알 수 없는 명령입니다: version", "quarvel --help"},
      {{"help"}, "알 수 없는 명령입니다: help", "quarvel --help"},
      {{"--browser", "stop"}, "알 수 없는 명령입니다: stop", "quarvel --help"},
      {{"--frobnicate"}, "알 수 없는 옵션입니다: --frobnicate", "quarvel --help"},
      {{"-x"}, "알 수 없는 옵션입니다: -x", "quarvel --help"},
      {{"--browser", "--port"}, "--port 뒤에 값이 필요합니다", "quarvel --help"},
      {{"--token", "t"}, "--browser와 함께만", "quarvel --help"},
      {{"call"}, "작업 이름이 필요합니다", "quarvel call --list"},
      {{"call", "NoSuchOperation"}, "알 수 없는 작업입니다: NoSuchOperation", "quarvel call --list"},
      {{"call", "--bogus"}, "call의 알 수 없는 옵션입니다: --bogus", "quarvel call --help"},
      {{"call", "CalcThickness", "[200,94"}, "인수가 올바른 JSON이 아닙니다: [200,94", "quarvel call --help"},
      {{"call", "CalcThickness", "{\"pages\":200}"}, "인수는 JSON 배열이어야 합니다", "quarvel call --help"},
      {{"call", "CalcThickness", "[200,94,true]", "[1]"}, "인수가 너무 많습니다: [1]", "quarvel call --help"},
      {{"call", "CalcThickness", deep}, "너무 깊게 중첩되어", "quarvel call --help"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv = {"timeout", "20", testing::QuarvelBinary()};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    auto r = RunCommand(argv);
    // Shows at most two words, so the 600 brackets of the deep case stay out of the label.
    const std::string shown = c.args.front() + (c.args.size() > 1 ? " " + c.args[1] : "");
    EXPECT_EQ(r.exitCode, 2) << shown << ": " << r.err;
    EXPECT_EQ(r.err.rfind("quarvel: ", 0), 0u) << shown << ": " << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << shown << ": " << r.err;
    // The quotes are part of the match, so the hint has to be the whole quoted command and not the
    // start of a longer one.
    EXPECT_NE(r.err.find("'" + std::string(c.hint) + "'"), std::string::npos) << shown << ": " << r.err;
    EXPECT_EQ(r.err.find("Error"), std::string::npos) << shown << ": " << r.err;
    EXPECT_EQ(r.out, "") << shown;
  }
}

// The usage names every option of the one list, with its value and alias,
// and the exit codes; each way of asking gives it, on standard output.
TEST(CommandLine, HelpListsEveryOptionAndTheExitCodes) {
  std::string first;
  for (const std::vector<std::string>& ask : std::vector<std::vector<std::string>>{
           {"--help"}, {"-h"}, {"--browser", "--help"}, {"a.pdf", "-h"}}) {
    std::vector<std::string> argv = {testing::QuarvelBinary()};
    argv.insert(argv.end(), ask.begin(), ask.end());
    auto r = RunCommand(argv);
    EXPECT_EQ(r.exitCode, 0) << ask.front();
    EXPECT_EQ(r.err, "") << ask.front();
    if (first.empty()) first = r.out;
    EXPECT_EQ(r.out, first) << ask.front() << ": the same text however it is asked for";
  }
  for (const OptionInfo& o : HostOptionList()) {
    std::string shown = o.name;
    // An empty string stands for no value or no alias; both are dereferenced, so neither may be
    // null in the list.
    if (*o.value) shown += std::string(" ") + o.value;
    EXPECT_NE(first.find(shown), std::string::npos) << shown;
    if (*o.alias) EXPECT_NE(first.find(std::string(o.alias) + ", " + o.name), std::string::npos) << o.alias;
    EXPECT_NE(first.find(o.help), std::string::npos) << o.name;
  }
  for (const char* form : {"quarvel call --list", "quarvel call 작업이름", "종료 상태"}) {
    EXPECT_NE(first.find(form), std::string::npos) << form;
  }
  for (int code : {kExitSuccess, kExitFailure, kExitUsage}) {
    // The line break and the spaces on both sides tie the match to a row of the exit code table,
    // as a bare digit could turn up elsewhere in the text.
    EXPECT_NE(first.find("\n  " + std::to_string(code) + "  "), std::string::npos) << "exit code " << code;
  }
}

// One line per operation of the table, each with its argument array as the
// callable's parameters (or a raw handler's description) give it.
TEST(CommandLine, ListNamesEveryOperationWithItsArguments) {
  auto r = RunCommand({testing::QuarvelBinary(), "call", "--list"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::map<std::string, std::string> listed;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    // A name ends at the first double space and its arguments start at the next '[', so text
    // between the two is passed over, but a '[' in it would be taken for the arguments.
    const size_t gap = line.find("  ");
    ASSERT_NE(gap, std::string::npos) << line;
    const size_t bracket = line.find('[', gap);
    ASSERT_NE(bracket, std::string::npos) << line;
    EXPECT_TRUE(listed.emplace(line.substr(0, gap), line.substr(bracket)).second) << "twice: " << line;
  }
  testing::ScratchDir dir;
  // A configuration path in the scratch folder keeps this App away from the user's own file.
  App app{AppOptions{dir.File("quarvel.cfg")}};
  const std::vector<std::string> names = app.operations().Names();
  // Equal sizes together with each table name being listed also rule out a listed name that the
  // table lacks.
  EXPECT_EQ(listed.size(), names.size());
  for (const std::string& name : names) EXPECT_TRUE(listed.count(name)) << name << " is not listed";
  const std::pair<const char*, const char*> known[] = {
      {"CalcThickness", "[integer, number, boolean]"},
      {"GetAppVersion", "[]"},
      {"SaveAppConfig", "[AppConfig]"},
      {"GetSheetLayout", "[CoverParams, integer]"},
      {"GenerateSpineFromText", "[SpineTextRequest]"},
      {"RenderPage", "[string, integer, integer, integer?, string?]"},
      {"ReadPageText", "[string, integer]"},
  };
  // For a name that is not listed, listed[name] gives an empty string, so the comparison fails
  // with the name shown.
  for (const auto& [name, arguments] : known) EXPECT_EQ(listed[name], arguments) << name;

  auto help = RunCommand({testing::QuarvelBinary(), "call", "--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("quarvel call --list"), std::string::npos) << help.out;
}

TEST(CommandLine, RenderPageWritesAPictureFileOrPrintsADataAddress) {
  testing::ScratchDir dir;
  const std::string pdf = dir.File("page.pdf");
  testing::FixturePage page;
  page.width = 100;
  page.height = 200;
  testing::WriteFixturePdf(pdf, {page});
  const std::string png = dir.File("page.png");
  // Page 1, width 80, turned by 90 degrees: the 100 x 200 page becomes 200 x 100, and scaled to 80
  // wide it is 40 high.
  auto written = RunCommand({testing::QuarvelBinary(), "call", "RenderPage", Json::array({pdf, 1, 80, 90, png}).dump()});
  ASSERT_EQ(written.exitCode, 0) << written.err;
  EXPECT_EQ(written.out, Json(png).dump() + "\n");
  std::ifstream in(png, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  // Guards the reads below: the height takes up bytes 20 to 23, so a shorter file would be read
  // past its end.
  ASSERT_GT(bytes.size(), 24u);
  EXPECT_EQ(bytes.substr(1, 3), "PNG");
  // Width and height from the PNG header: turned a quarter, 80 x 40.
  auto be32 = [&](size_t at) {
    // Plain char may be signed; without the casts a byte of 0x80 or more would spread its sign
    // over the higher bytes.
    return (static_cast<unsigned char>(bytes[at]) << 24) | (static_cast<unsigned char>(bytes[at + 1]) << 16) |
           (static_cast<unsigned char>(bytes[at + 2]) << 8) | static_cast<unsigned char>(bytes[at + 3]);
  };
  EXPECT_EQ(be32(16), 80u);
  EXPECT_EQ(be32(20), 40u);

  auto printed = RunCommand({testing::QuarvelBinary(), "call", "RenderPage", Json::array({pdf, 1, 40}).dump()});
  ASSERT_EQ(printed.exitCode, 0) << printed.err;
  // With no file argument the picture is printed as a JSON string, hence the leading quote; /9j/
  // is how the first three bytes of a JPEG look in base64.
  EXPECT_EQ(printed.out.rfind("\"data:image/jpeg;base64,/9j/", 0), 0u) << printed.out.substr(0, 60);

  // A picture that cannot be written is an error, and no file is left behind.
  const std::string nowhere = dir.File("missing/page.png");
  auto unwritable =
      RunCommand({testing::QuarvelBinary(), "call", "RenderPage", Json::array({pdf, 1, 40, 0, nowhere}).dump()});
  EXPECT_EQ(unwritable.exitCode, 1);
  EXPECT_NE(unwritable.err.find("그림 파일을 쓸 수 없습니다: " + nowhere), std::string::npos) << unwritable.err;
  EXPECT_FALSE(std::ifstream(nowhere).good());
  // Writing again replaces the earlier picture whole.
  auto again = RunCommand({testing::QuarvelBinary(), "call", "RenderPage", Json::array({pdf, 1, 20, 0, png}).dump()});
  ASSERT_EQ(again.exitCode, 0) << again.err;
  std::ifstream second(png, std::ios::binary);
  std::string secondBytes((std::istreambuf_iterator<char>(second)), {});
  ASSERT_GT(secondBytes.size(), 24u);
  // The last of the four width bytes at 16 to 19, which is enough for a width below 128.
  EXPECT_EQ(secondBytes[16 + 3], 20) << "the new picture's width";
  // A 20 x 40 picture written over the 80 x 40 one without cutting the file would keep the old
  // length.
  EXPECT_LT(secondBytes.size(), bytes.size()) << "nothing of the earlier picture is left";

  auto bad = RunCommand({testing::QuarvelBinary(), "call", "RenderPage", Json::array({pdf, 2, 40}).dump()});
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_NE(bad.err.find("페이지 번호가 올바르지 않습니다: 2 / 1"), std::string::npos) << bad.err;
}

// "-" reads the argument array from standard input, which has no 128 KiB
// limit as one command-line argument has.
TEST(CommandLine, ArgumentsFromStandardInput) {
  auto r = RunCommand({testing::QuarvelBinary(), "call", "CalcThickness", "-"}, "[200,94,true]\n");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "9.4\n");

  // A request larger than one argument may be: a cover of 999 sets whose
  // pages are missing is refused for the missing file, not for its size.
  std::string pages;
  // 999 sets of three pages, with the labels running 1, 2, 3 and starting again.
  for (int i = 0; i < 2997; ++i) {
    pages += (i ? "," : "");
    pages += R"({"pageLabel":")" + std::to_string(i % 3 + 1) +
             R"(","filePath":"/nonexistent/folder/of/the/bench/source.pdf"})";
  }
  const std::string request = R"([{"coverPages":[)" + pages + R"(],"bleed":3,"thickness":10}])";
  // Checks the test's own premise: 2997 entries of 75 bytes with their commas come to about
  // 224,000 bytes, well over the 131,072 that one argument may have.
  ASSERT_GT(request.size(), 128u * 1024);
  auto big = RunCommand({testing::QuarvelBinary(), "call", "MakeCoverQuiet", "-"}, request);
  EXPECT_EQ(big.exitCode, 1);
  EXPECT_NE(big.err.find("파일을 찾을 수 없습니다: /nonexistent/folder/of/the/bench/source.pdf"),
            std::string::npos)
      << big.err;

  // Broken JSON on the command line is quoted in the message, but from standard input just the
  // source is named. It ends with 2, unlike the missing file above, which is found only once the
  // operation runs.
  auto broken = RunCommand({testing::QuarvelBinary(), "call", "CalcThickness", "-"}, "[200,");
  EXPECT_EQ(broken.exitCode, 2) << "a usage error";
  EXPECT_NE(broken.err.find("인수가 올바른 JSON이 아닙니다: (표준 입력)"), std::string::npos)
      << broken.err;
}

// The text is pinned whole, and the marker test in config_test.cc expects the same version, so a
// new number has to be changed in both.
TEST(CommandLine, Version) {
  auto r = RunCommand({testing::QuarvelBinary(), "--version"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "Quarvel 2.0.9\n");
}

}  // namespace
}  // namespace quarvel
