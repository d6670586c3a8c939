// The version is defined once (src/app/version.h); what shows it elsewhere
// must follow it.
#include "app/version.h"

#include <gtest/gtest.h>

#include <string>

namespace quarvel {
namespace {

TEST(Version, WindowTitleCarriesTheOneVersion) {
  EXPECT_EQ(std::string(kWindowTitle), std::string(kAppID) + " " + kAppVersion);
}

}  // namespace
}  // namespace quarvel
