#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "print/cups_spooler.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

using namespace std::chrono_literals;

// With system-config-printer on the search path, a printer's settings open
// there: the name reaches it as one argument, spaces and quotes included.
TEST(CupsSettings, OpensSystemConfigPrinterForThatPrinter) {
  testing::ScratchDir dir;
  const std::string log = dir.File("args.txt");
  const std::string tool = dir.File("system-config-printer");
  {
    std::ofstream script(tool);
    script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" << log
           << ".part\"\nmv \"" << log << ".part\" \"" << log << "\"\n";
  }
  ::chmod(tool.c_str(), 0755);
  testing::ScopedEnv path("PATH", (dir.path() + ":/usr/bin:/bin").c_str());

  CupsSpooler spooler;
  ASSERT_TRUE(spooler.openSettings("Front Desk \"A\""));
  for (int i = 0; i < 500 && !std::filesystem::exists(log); ++i) std::this_thread::sleep_for(10ms);
  std::ifstream in(log);
  std::stringstream got;
  got << in.rdbuf();
  EXPECT_EQ(got.str(), "--configure-printer\nFront Desk \"A\"\n");
}

}  // namespace
}  // namespace quarvel
