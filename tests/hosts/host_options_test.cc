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

}  // namespace
}  // namespace quarvel
