#include "hosts/host_options.h"

#include <gtest/gtest.h>

namespace quarvel {
namespace {

TEST(HostOptions, ParsesTheBrowserHostLine) {
  auto o = ParseHostOptions({"--browser", "--port", "8123", "--no-open", "--token", "T0k",
                             "--script-dialogs", "/tmp/d.json"});
  ASSERT_TRUE(o.ok()) << o.error().message();
  EXPECT_TRUE(o->browser);
  EXPECT_EQ(o->port, 8123);
  EXPECT_FALSE(o->openBrowser);
  EXPECT_EQ(o->token, "T0k");
  EXPECT_EQ(o->scriptDialogs, "/tmp/d.json");

  auto plain = ParseHostOptions({});
  ASSERT_TRUE(plain.ok());
  EXPECT_FALSE(plain->browser);
  EXPECT_TRUE(plain->openBrowser);
  EXPECT_EQ(plain->port, 0);
}

TEST(HostOptions, RejectsBadLines) {
  const std::vector<std::vector<std::string>> bad = {
      {"--browser", "--port"},            // missing value
      {"--browser", "--port", "70000"},   // out of range
      {"--browser", "--port", "12ab"},    // not a number
      {"--browser", "--port", "-1"},
      {"--browser", "--token", ""},       // empty token
      {"--browser", "--what"},            // unknown option
      {"--no-open"},                      // browser option without --browser
      {"--token", "x"},
      {"--browser", "--self-check"},      // the self-check is the window's
      {"--browser", "a.pdf"},             // files open in the window only
      {"a.pdf", "--browser"},
  };
  for (const auto& args : bad) {
    auto o = ParseHostOptions(args);
    EXPECT_FALSE(o.ok()) << args.back();
    if (!o.ok()) {
      EXPECT_FALSE(o.error().message().empty());
    }
  }
}

TEST(HostOptions, FilesAreOpenedInTheWindow) {
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> files;
    bool selfCheck;
  } cases[] = {
      {{"a.pdf", "b.PDF"}, {"a.pdf", "b.PDF"}, false},
      {{"/work/job.qrvx"}, {"/work/job.qrvx"}, false},
      {{"--self-check", "a.pdf"}, {"a.pdf"}, true},
      {{"a.pdf", "--self-check"}, {"a.pdf"}, true},
      // After "--" everything is a file, even a name that looks like an option.
      {{"--", "--browser", "-x.pdf"}, {"--browser", "-x.pdf"}, false},
      {{"--self-check", "--", "a.pdf"}, {"a.pdf"}, true},
  };
  for (const auto& c : cases) {
    auto o = ParseHostOptions(c.args);
    ASSERT_TRUE(o.ok()) << c.args.front() << ": " << o.error().message();
    EXPECT_EQ(o->files, c.files) << c.args.front();
    EXPECT_EQ(o->selfCheck, c.selfCheck) << c.args.front();
    EXPECT_FALSE(o->browser);
  }
}

// A word that is no option is a file only when it looks like one; any other
// word is a mistyped command. The probe stands for the file system.
TEST(HostOptions, WordsAreFilesOnlyWhenTheyLookLikeFiles) {
  const auto exists = [](const std::string& path) { return path == "notes" || path == "표지 모음"; };
  const struct {
    std::vector<std::string> args;
    bool accepted;
  } cases[] = {
      {{"version"}, false},
      {{"help"}, false},
      {{"a.pdf", "stop"}, false},
      {{"missing.pdf"}, true},            // a missing file is the window's to report
      {{"Job.QRVX"}, true},
      {{"BOOK.Pdf"}, true},
      {{"./version"}, true},
      {{"folder/cover"}, true},
      {{"notes"}, true},                  // exists
      {{"표지 모음"}, true},
      {{"notes.txt"}, false},
      {{"pdf"}, false},
      {{"--", "version"}, true},
      {{"--self-check", "version"}, false},
  };
  for (const auto& c : cases) {
    auto o = ParseHostOptions(c.args, exists);
    EXPECT_EQ(o.ok(), c.accepted) << c.args.back();
    if (c.accepted && o.ok()) {
      EXPECT_EQ(o->files.back(), c.args.back());
    }
    if (!c.accepted && !o.ok()) {
      EXPECT_NE(o.error().message().find("알 수 없는 명령입니다: " + c.args.back()), std::string::npos)
          << o.error().message();
    }
  }
}

// Every option of the list (the one --help shows) is one the parser takes,
// by its name and by its alias, with a value where the list says so.
TEST(HostOptions, EveryListedOptionParses) {
  for (const OptionInfo& o : HostOptionList()) {
    for (const char* spelling : {o.name, o.alias}) {
      if (!*spelling) continue;
      std::vector<std::string> args = {"--browser", spelling};
      if (std::string(o.name) == "--self-check") args = {spelling};
      if (*o.value) args.push_back("8080");
      auto parsed = ParseHostOptions(args, [](const std::string&) { return false; });
      EXPECT_TRUE(parsed.ok()) << spelling << ": " << (parsed.ok() ? "" : parsed.error().message());
      if (*o.value) {
        args.pop_back();
        EXPECT_FALSE(ParseHostOptions(args).ok()) << spelling << " without its value";
      }
    }
  }
  auto help = ParseHostOptions({"-h"});
  ASSERT_TRUE(help.ok());
  EXPECT_TRUE(help->help);
  auto version = ParseHostOptions({"--version", "--no-open"});
  ASSERT_TRUE(version.ok()) << "the version is given whatever valid options come with it";
  EXPECT_TRUE(version->version);
}

}  // namespace
}  // namespace quarvel
