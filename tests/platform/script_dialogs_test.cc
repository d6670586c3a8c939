/*
 * Plays back a JSON array as the user's answers to file dialogs, one element per dialog in order.
 * A list or a string answers an open dialog, a string answers a save dialog, and null or the end
 * of the array means cancelled.
 */
#include "platform/script_dialogs.h"

#include <gtest/gtest.h>

#include "core/files.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

TEST(ScriptedDialogs, AnswersInOrderThenCancels) {
  ScriptedDialogs d(nlohmann::json::parse(R"([["/a.pdf", "/b.pdf"], "/c.pdf", null, "/out.qrvx"])"));
  auto first = d.NextOpen(true);
  ASSERT_TRUE(first.ok());
  EXPECT_EQ(first.value(), (std::vector<std::string>{"/a.pdf", "/b.pdf"}));
  auto second = d.NextOpen(false);  // one path given as a string
  ASSERT_TRUE(second.ok());
  EXPECT_EQ(second.value(), std::vector<std::string>{"/c.pdf"});
  auto cancelled = d.NextOpen(true);
  ASSERT_TRUE(cancelled.ok());
  // Cancelling is a success with an empty list, or an empty string for a save dialog, so callers
  // must test for emptiness as well as for errors.
  EXPECT_TRUE(cancelled.value().empty());
  auto saved = d.NextSave();
  ASSERT_TRUE(saved.ok());
  EXPECT_EQ(saved.value(), "/out.qrvx");
  // Exhausted: every further dialog is cancelled.
  EXPECT_TRUE(d.NextOpen(true).value().empty());
  EXPECT_EQ(d.NextSave().value(), "");
}

TEST(ScriptedDialogs, WrongKindsOfAnswerAreErrors) {
  // The calls below pair with these four answers in order, each of the wrong kind for its dialog.
  ScriptedDialogs d(nlohmann::json::parse(R"([["/a.pdf", "/b.pdf"], 5, ["/x"], [1]])"));
  EXPECT_FALSE(d.NextOpen(false).ok()) << "two paths for a single-file dialog";
  EXPECT_FALSE(d.NextSave().ok()) << "a number is not a path";
  EXPECT_FALSE(d.NextSave().ok()) << "a list is not a save path";
  EXPECT_FALSE(d.NextOpen(true).ok()) << "a list of numbers is not a list of paths";
}

// An object, an unclosed array and a missing file are all refused on loading, before any dialog is
// asked for.
TEST(ScriptedDialogs, FileMustHoldAJsonArray) {
  testing::ScratchDir dir;
  ASSERT_TRUE(WriteFileWhole(dir.File("ok.json"), R"([null])").ok());
  ASSERT_TRUE(WriteFileWhole(dir.File("object.json"), R"({"a": 1})").ok());
  ASSERT_TRUE(WriteFileWhole(dir.File("broken.json"), R"([)").ok());
  EXPECT_TRUE(ScriptedDialogs::FromFile(dir.File("ok.json")).ok());
  EXPECT_FALSE(ScriptedDialogs::FromFile(dir.File("object.json")).ok());
  EXPECT_FALSE(ScriptedDialogs::FromFile(dir.File("broken.json")).ok());
  EXPECT_FALSE(ScriptedDialogs::FromFile(dir.File("missing.json")).ok());
}

}  // namespace
}  // namespace quarvel
