// A test fixture for code that may use the temporary folder: TMPDIR points at
// a folder of the test's own for its life, and the test fails when anything
// is left in it at the end (a temporary file must be removed by the call that
// made it, on every way out).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace quarvel::testing {

class NoLeftoversTest : public ::testing::Test {
 protected:
  // A folder for the test's own files, outside the watched temporary folder.
  ScratchDir dir;
  void TearDown() override {
    EXPECT_EQ(tmp.Entries(), std::vector<std::string>{}) << "temporary files were left behind";
  }

  TempDirOverride tmp;  // after `dir`, so that `dir` is not inside it
};

}  // namespace quarvel::testing
