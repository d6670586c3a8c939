// Settings documents and the configuration file against hostile input: deep
// nesting, an oversized configuration, window positions beyond 32 bits, and
// names that are symbolic links. Each case has a loose bound on time and
// memory: the point is "no blow-up", not speed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "app/app.h"
#include "core/files.h"
#include "net/host_requests.h"
#include "services/settings_document.h"
#include "support/build_paths.h"
#include "support/fake_shell.h"
#include "support/loose_bound.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

using testing::LooseBound;

// `depth` arrays, one inside the other, around `inner`.
std::string Nested(size_t depth, const std::string& inner = "") {
  return std::string(depth, '[') + inner + std::string(depth, ']');
}

// A document whose "ui" value is `ui`: the envelope adds one level.
std::string DocumentWithUi(const std::string& ui) {
  return R"({"kind":"quarvel-settings","version":1,"savedAt":"t","ui":)" + ui + R"(,"sets":[]})";
}

bool IsLink(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

class ReliabilitySettings : public ::testing::Test {
 protected:
  void SetUp() override { app.startup(&shell); }

  OpResult Save(const std::string& text, const std::string& path) {
    shell.saveAnswer = path;
    return app.Call("SaveUISettingsJSON", Json::array({text}));
  }
  OpResult Load(const std::string& path) {
    shell.openAnswer = {path};
    return app.Call("LoadUISettingsJSON", Json::array());
  }

  testing::TempDirOverride tmp;
  testing::ScratchDir dir;
  App app{AppOptions{dir.File("quarvel.cfg")}};
  testing::FakeShell shell;
};

TEST_F(ReliabilitySettings, NestingOverTheLimitIsRefusedOnSaveAsOnLoad) {
  // A wide list of numbers at the deepest allowed level: each written on a
  // line of its own, indented by twice the depth.
  std::string wide = "1";
  for (int i = 0; i < 4'000'000; ++i) wide += ",1";
  struct Case {
    const char* name;
    std::string ui;
    bool accepted;
    std::string reason;  // part of the refusal
  };
  const Case cases[] = {
      {"exactly the limit with the envelope", Nested(kMaxJsonDepth - 1), true, ""},
      {"one level over", Nested(kMaxJsonDepth), false, "중첩"},
      {"80 KB of brackets", Nested(40'000), false, "중첩"},
      {"8 MB of brackets", Nested(4'000'000), false, "중첩"},
      {"brackets inside a text do not count", "\"" + std::string(100'000, '[') + "\"", true, ""},
      {"deep objects", std::string(300, '{') + std::string(1, ' ') + std::string(300, '}'), false, "중첩"},
      {"wide at the deepest level grows past the size of a document", Nested(kMaxJsonDepth - 1, wide), false,
       "너무 큽니다"},
  };
  for (const Case& c : cases) {
    const std::string text = DocumentWithUi(c.ui);
    const std::string saved = dir.File("saved.qrvx");
    RemoveQuietly(saved);
    {
      LooseBound bound;
      auto r = Save(text, saved);
      bound.Check(std::string("save: ") + c.name);
      EXPECT_EQ(r.ok(), c.accepted) << c.name << ": " << (r.ok() ? "" : r.error().message());
      if (!c.accepted && !r.ok()) {
        EXPECT_NE(r.error().message().find(c.reason), std::string::npos) << c.name << ": " << r.error().message();
        EXPECT_FALSE(FileExists(saved)) << c.name << ": nothing is written";
      }
    }
    // The same text written by someone else is refused when loaded.
    const std::string planted = dir.File("planted.qrvx");
    ASSERT_TRUE(WriteFileWhole(planted, text).ok());
    {
      LooseBound bound;
      auto r = Load(planted);
      bound.Check(std::string("load: ") + c.name);
      const bool loadable = c.accepted || c.reason == "너무 큽니다";  // compact, it is not too large
      EXPECT_EQ(r.ok(), loadable) << c.name << ": " << (r.ok() ? "" : r.error().message());
      if (!loadable && !r.ok()) {
        EXPECT_NE(r.error().message().find(c.reason), std::string::npos) << c.name << ": " << r.error().message();
      }
    }
    if (c.accepted) {
      auto back = Load(saved);
      ASSERT_TRUE(back.ok()) << c.name << ": what is saved loads again: " << back.error().message();
    }
  }
}

TEST_F(ReliabilitySettings, AFileOverTheDocumentSizeIsNotRead) {
  const std::string big = dir.File("big.qrvx");
  std::string text = DocumentWithUi("\"" + std::string(kMaxSettingsDocumentBytes, 'a') + "\"");
  ASSERT_TRUE(WriteFileWhole(big, text).ok());
  LooseBound bound;
  auto r = Load(big);
  bound.Check("an oversized document", 20, kMaxSettingsDocumentBytes);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message().rfind("설정 파일 읽기 실패: ", 0), 0u) << r.error().message();
}

// A configuration file as large as nothing of ours is: kept aside under a
// free name, never replaced, and the user told where, both at a start of the
// hosts (the page takes the notice) and on the command line.
TEST(ReliabilityConfig, AnOversizedConfigurationIsKeptAsideAndReported) {
  struct Case {
    const char* name;
    uint64_t size;
    std::vector<std::string> taken;  // names beside it that already exist
    std::string keptAs;               // "" when the file is read (and then replaced)
  };
  const uint64_t kMiB = uint64_t{1} << 20;
  const Case cases[] = {
      {"2 MiB", 2 * kMiB, {}, "quarvel.cfg.too-large"},
      {"the first name is taken", 2 * kMiB, {"quarvel.cfg.too-large"}, "quarvel.cfg.too-large.2"},
      {"two names are taken", 3 * kMiB, {"quarvel.cfg.too-large", "quarvel.cfg.too-large.2"},
       "quarvel.cfg.too-large.3"},
      {"exactly at the limit it is read (damaged: the defaults)", kMiB, {}, ""},
  };
  for (const Case& c : cases) {
    testing::TempDirOverride tmp;
    testing::ScratchDir dir;
    const std::string cfg = dir.File("quarvel.cfg");
    std::string bytes(c.size, '\xff');  // never a whole 7-bit length: it cannot decode
    ASSERT_TRUE(WriteFileWhole(cfg, bytes).ok());
    for (const std::string& name : c.taken) ASSERT_TRUE(WriteFileWhole(dir.File(name), "earlier").ok());

    LooseBound bound;
    App app{AppOptions{cfg}};
    app.startup(nullptr);
    auto notices = app.Call("TakeStartNotices", Json::array());
    bound.Check(c.name);
    ASSERT_TRUE(notices.ok()) << c.name;
    EXPECT_EQ(LoadConfig(cfg), AppConfig{}) << c.name << ": the start wrote the defaults";
    if (c.keptAs.empty()) {
      EXPECT_EQ(notices.value(), Json::array()) << c.name;
      continue;
    }
    ASSERT_EQ(notices.value().size(), 1u) << c.name;
    const std::string told = notices.value()[0].get<std::string>();
    EXPECT_NE(told.find(dir.File(c.keptAs)), std::string::npos) << c.name << ": " << told;
    EXPECT_NE(told.find("너무 커서"), std::string::npos) << told;
    auto kept = ReadFileBounded(dir.File(c.keptAs), c.size);
    ASSERT_TRUE(kept.ok()) << c.name;
    EXPECT_TRUE(kept.value() == bytes) << c.name << ": the kept file is the user's, byte for byte";
    for (const std::string& name : c.taken) EXPECT_EQ(ReadFile(dir.File(name)).value(), "earlier") << c.name;
    EXPECT_EQ(app.Call("TakeStartNotices", Json::array()).value(), Json::array()) << "told once";
  }
}

TEST(ReliabilityConfig, TheCommandLineTellsOfAConfigurationKeptAside) {
  testing::ScratchDir home;
  const std::string folder = home.File("quarvel");
  ASSERT_TRUE(MakeDirAll(folder, 0700).ok());
  ASSERT_TRUE(WriteFileWhole(folder + "/quarvel.cfg", std::string(size_t{2} << 20, 'x')).ok());
  LooseBound bound;
  auto r = testing::RunCommand({"/usr/bin/env", "XDG_CONFIG_HOME=" + home.path(), testing::QuarvelBinary(),
                                "call", "LoadAppConfig"});
  bound.Check("command line");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Json::parse(r.out)["paperWidth"], "470") << "the defaults";
  EXPECT_NE(r.err.find(folder + "/quarvel.cfg.too-large"), std::string::npos) << r.err;
  EXPECT_TRUE(FileExists(folder + "/quarvel.cfg.too-large"));
}

TEST(ReliabilityConfig, WindowPositionsClampInsteadOfWrapping) {
  constexpr int32_t kLow = std::numeric_limits<int32_t>::min();
  constexpr int32_t kHigh = std::numeric_limits<int32_t>::max();
  struct Case {
    const char* json;  // the value given for winX and for winY
    bool accepted;
    int32_t stored;
  };
  const Case cases[] = {
      {"-1", true, -1},
      {"2147483647", true, kHigh},
      {"-2147483648", true, kLow},
      {"2147483648", true, kHigh},             // its low 32 bits are the lowest value
      {"4294967295", true, kHigh},             // ... or -1
      {"4294967296", true, kHigh},             // ... or 0
      {"-2147483649", true, kLow},             // ... or the highest value
      {"18446744073709551615", true, kHigh},
      {"-9223372036854775808", true, kLow},
      {"3e9", true, kHigh},
      {"-1e300", true, kLow},
      {"1200.0", true, 1200},
      {"1.5", false, 0},
      {"\"left\"", false, 0},
      {"true", false, 0},
  };
  for (const Case& c : cases) {
    testing::TempDirOverride tmp;
    testing::ScratchDir dir;
    const std::string cfg = dir.File("quarvel.cfg");
    App app{AppOptions{cfg}};
    const std::string record = std::string(R"({"paperWidth":"480","winX":)") + c.json + R"(,"winY":)" + c.json + "}";
    auto saved = app.Call("SaveAppConfig", Json::array({Json::parse(record)}));
    ASSERT_EQ(saved.ok(), c.accepted) << c.json << ": " << (saved.ok() ? "" : saved.error().message());
    if (!c.accepted) {
      EXPECT_NE(saved.error().message().find("winX"), std::string::npos) << saved.error().message();
      EXPECT_FALSE(FileExists(cfg)) << c.json;
      continue;
    }
    auto loaded = app.Call("LoadAppConfig", Json::array());
    ASSERT_TRUE(loaded.ok());
    EXPECT_EQ(loaded.value()["winX"], c.stored) << c.json;
    EXPECT_EQ(loaded.value()["winY"], c.stored) << c.json;
    EXPECT_EQ(loaded.value()["paperWidth"], "480") << c.json << ": the rest of the record is kept";
  }
}

// The name a user saves under may be a link into another folder (a synced
// folder, dotfiles): the link stays, the file it leads to gets the content.
TEST(ReliabilityConfig, SavingThroughASymbolicLinkWritesItsTarget) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // link name -> what it holds
    std::string target;  // the file that must get the content ("" when the save must fail)
  };
  const Case cases[] = {
      {"an absolute link", {{"saved", "@/real/file"}}, "real/file"},
      {"a relative link", {{"saved", "real/file"}}, "real/file"},
      {"a chain of two links", {{"saved", "hop"}, {"hop", "real/file"}}, "real/file"},
      {"a relative link in a linked folder", {{"saved", "real/../real/file"}}, "real/file"},
      {"a dangling link", {{"saved", "real/new-file"}}, "real/new-file"},
      {"a loop", {{"saved", "hop"}, {"hop", "saved"}}, ""},
  };
  for (const bool document : {true, false}) {
    for (const Case& c : cases) {
      testing::TempDirOverride tmp;
      testing::ScratchDir dir;
      ASSERT_TRUE(MakeDirAll(dir.File("real"), 0755).ok());
      ASSERT_TRUE(WriteFileWhole(dir.File("real/file"), "earlier").ok());
      const std::string suffix = document ? ".qrvx" : "";
      for (const auto& [link, holds] : c.links) {
        std::string to = holds[0] == '@' ? dir.path() + holds.substr(1) : holds;
        if (to == "hop" || to == "saved") to += suffix;
        ASSERT_EQ(::symlink(to.c_str(), dir.File(link + suffix).c_str()), 0) << c.name;
      }
      const std::string saved = dir.File("saved" + suffix);
      const std::string what = std::string(document ? "document, " : "configuration, ") + c.name;
      LooseBound bound;
      Status written;
      if (document) {
        testing::FakeShell shell;
        App app{AppOptions{dir.File("quarvel.cfg")}};
        app.startup(&shell);
        shell.saveAnswer = saved;
        auto r = app.Call("SaveUISettingsJSON", Json::array({R"({"ui":{"a":1},"sets":[]})"}));
        written = r.ok() ? Status::Ok() : Status(r.error());
      } else {
        AppConfig config;
        config.PaperWidth = "512";
        written = SaveConfig(saved, config);
      }
      bound.Check(what);
      EXPECT_TRUE(IsLink(saved)) << what << ": the link stays a link";
      if (c.target.empty()) {
        EXPECT_FALSE(written.ok()) << what;
        EXPECT_EQ(ReadFile(dir.File("real/file")).value(), "earlier") << what;
        continue;
      }
      ASSERT_TRUE(written.ok()) << what << ": " << written.error().message();
      auto content = ReadFile(dir.File(c.target));
      ASSERT_TRUE(content.ok()) << what;
      if (document) {
        EXPECT_EQ(Json::parse(content.value())["ui"], Json::parse(R"({"a":1})")) << what;
      } else {
        EXPECT_EQ(LoadConfig(saved).PaperWidth, "512") << what;
      }
      if (c.target != "real/file") {
        EXPECT_EQ(ReadFile(dir.File("real/file")).value(), "earlier") << what;
      }
    }
  }
}

}  // namespace
}  // namespace quarvel
