// The version is defined once (src/core/version.h); what shows it elsewhere
// must follow it.
#include "core/version.h"

#include <gtest/gtest.h>

#include <string>

namespace quarvel {
namespace {

TEST(Version, WindowTitleCarriesTheOneVersion) {
  EXPECT_EQ(std::string(kWindowTitle), std::string(kAppID) + " " + kAppVersion);
}

}  // namespace
}  // namespace quarvel
