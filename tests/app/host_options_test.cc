/*
 * Checks ParseHostOptions, which turns the argument list into an options value or an error with a
 * message, on one full line, an empty line and a table of lines to refuse.
 */
#include "app/host_options.h"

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
  // Port 0 is what a line without --port leaves.
  EXPECT_EQ(plain->port, 0);
}

TEST(HostOptions, RejectsBadLines) {
  // Rows must not be empty, as args.back() labels a failure. 70000 is refused because ports end at
  // 65535.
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
  };
  for (const auto& args : bad) {
    auto o = ParseHostOptions(args);
    EXPECT_FALSE(o.ok()) << args.back();
    // EXPECT_FALSE does not stop the loop, so the error is read only when there is one.
    if (!o.ok()) {
      EXPECT_FALSE(o.error().message().empty());
    }
  }
}

}  // namespace
}  // namespace quarvel
