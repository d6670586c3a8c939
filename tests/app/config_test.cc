#include "app/config.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <future>

#include "app/app.h"
#include "core/files.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

// Takes numbers because a zero byte inside a plain literal would end the string on its conversion
// to std::string.
std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int c : b) s += static_cast<char>(c);
  return s;
}

TEST(ConfigFile, DefaultsEncodeTo41Bytes) {
  // Strings carry their length in front. The sum is 9 for the name, 2 zero bytes, 8 for the window
  // position, 2 switches, then 4 + 4 + 2 + 2 + 4 + 4 for the six short strings: 41.
  std::string want = Bytes({0x08}) + "Quarvel#" + Bytes({0, 0}) + std::string(8, '\0') +
                     Bytes({0, 1}) + Bytes({3}) + "470" + Bytes({3}) + "315" + Bytes({1}) +
                     "3" + Bytes({1}) + "5" + Bytes({3}) + "210" + Bytes({3}) + "297";
  std::string got = marshalConfig(AppConfig{});
  EXPECT_EQ(got.size(), 41u);
  EXPECT_EQ(got, want);
}

TEST(ConfigFile, RoundTripsEveryStoredField) {
  AppConfig c;
  c.ProgramName = "표지 작업실";
  c.WinX = -1;
  c.WinY = 123456;
  c.ChkPaper = true;
  c.ChkCropMark = false;
  c.PaperWidth = "12mm";
  c.PaperHeight = std::string(200, 'x');
  c.CropMarkGap = 5;  // not stored
  std::string data = marshalConfig(c);
  // One length byte, the name, then two bytes before WinX. The name is five Hangul syllables of
  // three bytes and a space, 16 bytes in all, so WinX starts at 19. A name of 128 bytes or more
  // would need a longer prefix and break this sum.
  const size_t winXAt = 1 + c.ProgramName.size() + 2;
  EXPECT_EQ(data.substr(winXAt, 4), Bytes({0xFF, 0xFF, 0xFF, 0xFF})) << "WinX -1";
  // The length goes out seven bits at a time, lowest first, with the top bit set while more
  // follow: 200 is 72 + 1 x 128, so 0x48 with the top bit gives C8, and then 01.
  EXPECT_NE(data.find(Bytes({0xC8, 0x01}) + std::string(200, 'x')), std::string::npos)
      << "a 200-byte string has the prefix C8 01";

  auto back = unmarshalConfig(data);
  ASSERT_TRUE(back.ok());
  AppConfig want = c;
  // The file has no place for this field, so the 5 is lost and reading gives the default 3.
  want.CropMarkGap = 3;
  EXPECT_EQ(back.value(), want);
}

TEST(ConfigFile, DamagedDataLoadsAsFullDefaults) {
  AppConfig c;
  c.ProgramName = "Other";
  c.CropH = "300";
  std::string data = marshalConfig(c);
  testing::ScratchDir dir;
  const std::string path = dir.File("quarvel.cfg");

  struct Case {
    const char* name;
    std::string content;
  };
  // The cut file still holds the complete name "Other", yet the result must equal the plain
  // defaults: fields read before the damage may not show through. In the third case the prefix 7F
  // promises 127 bytes and one follows.
  const Case cases[] = {
      {"cut inside CropH", data.substr(0, data.size() - 1)},
      {"empty", ""},
      {"string longer than the data", Bytes({0x7F, 'a'})},
      {"varint of six bytes", Bytes({0x80, 0x80, 0x80, 0x80, 0x80, 0x01})},
  };
  for (const auto& tc : cases) {
    ASSERT_TRUE(WriteFileWhole(path, tc.content).ok());
    EXPECT_EQ(LoadConfig(path), AppConfig{}) << tc.name;
  }
  // Five groups of seven bits already cover 32 bits, so a fifth byte that still announces another
  // is an error of its own.
  EXPECT_EQ(unmarshalConfig(Bytes({0x80, 0x80, 0x80, 0x80, 0x80})).error().message(),
            "잘못된 7-bit 정수");

  ASSERT_TRUE(WriteFileWhole(path, data + "extra bytes").ok());
  // Only the name is compared, because the bytes straight after CropH are also where the upload
  // switches are read.
  EXPECT_EQ(LoadConfig(path).ProgramName, "Other") << "bytes after CropH are ignored";
  EXPECT_EQ(LoadConfig(dir.File("missing.cfg")), AppConfig{});
}

TEST(ConfigFile, SaveWritesEmptyNameAsDefaultAndReportsOsErrors) {
  testing::ScratchDir dir;
  AppConfig c;
  c.ProgramName = "";
  ASSERT_TRUE(SaveConfig(dir.File("q.cfg"), c).ok());
  EXPECT_EQ(LoadConfig(dir.File("q.cfg")).ProgramName, "Quarvel#");

  Status st = SaveConfig(dir.File("no-such-folder/q.cfg"), c);
  ASSERT_FALSE(st.ok());
  // The wording comes from the system and can differ, so the test asks only for some text.
  EXPECT_FALSE(st.error().message().empty());
}

// Something other than a file at the configuration's place (a FIFO without a
// writer, a device without end) gives the defaults at once, and the start
// hook puts a real file there.
TEST(ConfigFile, AFifoOrDeviceInItsPlaceNeverHangsTheStart) {
  testing::TempDirOverride tmp;
  testing::ScratchDir dir;
  const std::string fifo = dir.File("fifo.cfg");
  const std::string device = dir.File("device.cfg");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(::symlink("/dev/zero", device.c_str()), 0);
  for (const std::string& path : {fifo, device}) {
    // Loading runs on a thread of its own so that the wait can have a limit; a load that blocks
    // then shows as a failed assertion.
    auto loaded = std::async(std::launch::async, [&] { return LoadConfig(path); });
    ASSERT_EQ(loaded.wait_for(std::chrono::seconds(5)), std::future_status::ready) << path;
    EXPECT_EQ(loaded.get(), AppConfig{}) << path;
  }
  App app(AppOptions{fifo});
  auto started = std::async(std::launch::async, [&] { app.startup(nullptr); });
  ASSERT_EQ(started.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_TRUE(IsRegularFile(fifo)) << "the start hook replaced it with the configuration";
  EXPECT_EQ(LoadConfig(fifo).ProgramName, "Quarvel#");
}

TEST(LaunchedMarker, ExistsAfterFirstCloseOnly) {
  testing::TempDirOverride tmp;
  testing::ScratchDir dir;
  App app(AppOptions{dir.File("quarvel.cfg")});
  EXPECT_FALSE(hasLaunchedBefore());
  app.startup(nullptr);
  EXPECT_FALSE(hasLaunchedBefore()) << "a first run stays a first run until closed";
  app.beforeClose();
  app.shutdown();
  // Checked after both hooks have run, so the test leaves open which of them writes the marker.
  EXPECT_TRUE(hasLaunchedBefore());
  auto content = ReadFile(launchedMarkerPath());
  ASSERT_TRUE(content.ok());
  // Only the first line and the closing line feed are fixed; what stands between them is free.
  EXPECT_EQ(content->rfind("Quarvel 2.0.9\n", 0), 0u);
  EXPECT_EQ(content->back(), '\n');
}

// The marker lives where a reboot does not empty it: $XDG_STATE_HOME/quarvel,
// else ~/.local/state/quarvel (a relative XDG_STATE_HOME is ignored). Nothing
// of it goes to the temporary folder.
TEST(LaunchedMarker, LivesInTheStateFolder) {
  testing::TempDirOverride tmp;
  EXPECT_EQ(launchedMarkerPath(), tmp.statePath() + "/quarvel_launched");
  persistLaunchedMarker();
  EXPECT_TRUE(IsRegularFile(tmp.statePath() + "/quarvel_launched"));
  EXPECT_TRUE(tmp.Entries().empty()) << "nothing in the temporary folder";

  testing::ScratchDir home;
  testing::ScopedEnv homeEnv("HOME", home.path().c_str());
  for (const char* state : {static_cast<const char*>(nullptr), "relative/state"}) {
    testing::ScopedEnv stateEnv("XDG_STATE_HOME", state);
    EXPECT_EQ(launchedMarkerPath(), home.path() + "/.local/state/quarvel/quarvel_launched")
        << (state ? state : "unset");
  }
}

// A marker an earlier version left in the temporary folder still counts, and
// is read once: it moves into the state folder with its content.
TEST(LaunchedMarker, OldMarkerIsCarriedOverOnce) {
  testing::TempDirOverride tmp;
  const std::string old = oldLaunchedMarkerPath();
  ASSERT_EQ(old, tmp.path() + "/quarvel_launched");
  ASSERT_TRUE(WriteFileWhole(old, "Quarvel 2.0.8\nthen\n").ok());
  EXPECT_TRUE(hasLaunchedBefore());
  EXPECT_FALSE(FileExists(old)) << "the old marker is gone after it was read";
  EXPECT_EQ(ReadFile(launchedMarkerPath()).value(), "Quarvel 2.0.8\nthen\n");
  EXPECT_TRUE(hasLaunchedBefore()) << "the carried-over marker answers from now on";

  // A folder in the old marker's place is no marker.
  testing::TempDirOverride fresh;
  ASSERT_EQ(::mkdir(oldLaunchedMarkerPath().c_str(), 0700), 0);
  EXPECT_FALSE(hasLaunchedBefore());
  EXPECT_TRUE(IsDirectory(oldLaunchedMarkerPath()));
}

}  // namespace
}  // namespace quarvel

namespace quarvel {
namespace {

// The upload switches follow the 13 fields only when one is on, so a file
// with both off is the plain format; older files read as off.
TEST(ConfigFile, UploadSwitchesFollowTheThirteenFields) {
  AppConfig plain;
  const std::string base = marshalConfig(plain);
  struct Case {
    bool upload, perSet;
    std::string tail;
  };
  const Case cases[] = {{false, false, ""}, {true, false, std::string("\x01\x00", 2)},
                        {true, true, "\x01\x01"}, {false, true, std::string("\x00\x01", 2)}};
  for (const Case& c : cases) {
    AppConfig cfg;
    cfg.UploadMode = c.upload;
    cfg.UploadFilePerSet = c.perSet;
    std::string data = marshalConfig(cfg);
    EXPECT_EQ(data, base + c.tail) << c.upload << c.perSet;
    auto back = unmarshalConfig(data);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back.value(), cfg);
  }
  // Only the first switch present: the second stays off.
  auto half = unmarshalConfig(base + "\x01");
  ASSERT_TRUE(half.ok());
  EXPECT_TRUE(half->UploadMode);
  EXPECT_FALSE(half->UploadFilePerSet);

  // The ink limit after them and the PDF/X fields, only when it is the
  // shop's own; one out of range (a damaged file) reads as the default.
  AppConfig ink;
  ink.InkLimitPercent = 280;
  const std::string inkData = marshalConfig(ink);
  EXPECT_EQ(inkData, base + std::string("\x00\x00\x00\x00\x18\x01\x00\x00", 8));
  auto inkBack = unmarshalConfig(inkData);
  ASSERT_TRUE(inkBack.ok());
  EXPECT_EQ(inkBack.value(), ink);
  for (const std::string& odd :
       {std::string("\x00\x00\x00\x00\x10\x27\x00\x00", 8), std::string("\x00\x00\x00\x00\x18", 5)}) {
    auto read = unmarshalConfig(base + odd);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read->InkLimitPercent, kDefaultInkLimitPercent);
  }
  // Nor is one written that would be refused.
  for (double refused : {50.0, 1e12, std::nan("")}) {
    ink.InkLimitPercent = refused;
    EXPECT_EQ(marshalConfig(ink), base) << refused;
  }

  AppConfig fromJson;
  ASSERT_TRUE(DecodeJson(Json::parse(R"({"uploadMode": true, "uploadFilePerSet": true})"), fromJson).ok());
  EXPECT_EQ(fromJson.InkLimitPercent, kDefaultInkLimitPercent);
  EXPECT_TRUE(fromJson.UploadMode && fromJson.UploadFilePerSet);
  EXPECT_EQ(EncodeJson(fromJson)["uploadFilePerSet"], true);
}

// PDF/X follows the upload switches (written, off, when only PDF/X is
// set) only when it is on or a profile is chosen; older files read as off.
TEST(ConfigFile, PdfxFollowsTheUploadSwitches) {
  const std::string base = marshalConfig(AppConfig{});
  struct Case {
    bool upload, pdfx;
    std::string profile, tail;
  };
  const std::string profile = "/press/coated.icc";
  const Case cases[] = {
      {false, true, "", std::string("\x00\x00\x01\x00", 4)},
      {true, true, profile, std::string("\x01\x00\x01\x11", 4) + profile},
      {false, false, profile, std::string("\x00\x00\x00\x11", 4) + profile},
      {true, false, "", std::string("\x01\x00", 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pdfx);
    AppConfig cfg;
    cfg.UploadMode = c.upload;
    cfg.Pdfx = c.pdfx;
    cfg.PdfxProfile = c.profile;
    const std::string data = marshalConfig(cfg);
    EXPECT_EQ(data, base + c.tail);
    auto back = unmarshalConfig(data);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back.value(), cfg);
  }
  AppConfig fromJson;
  ASSERT_TRUE(DecodeJson(Json::parse(R"({"pdfx": true, "pdfxProfile": "/p.icc"})"), fromJson).ok());
  EXPECT_TRUE(fromJson.Pdfx);
  EXPECT_EQ(fromJson.PdfxProfile, "/p.icc");
  EXPECT_EQ(EncodeJson(fromJson)["pdfx"], true);
}

// The form and the flap widths follow the upload switches only when they
// differ from plain with 90 mm flaps; a file without them reads as that.
TEST(ConfigFile, CoverFormFollowsTheUploadSwitches) {
  const std::string base = marshalConfig(AppConfig{});
  struct Case {
    const char* name;
    bool upload;
    std::string form, front, back;
  };
  const Case cases[] = {
      {"flaps, upload off", false, "flaps", "95", "80.5"},
      {"flaps, upload on", true, "flaps", "90", "90"},
      {"plain with other flap widths", false, "plain", "100", "90"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppConfig cfg;
    cfg.UploadMode = c.upload;
    cfg.CoverForm = c.form;
    cfg.FlapFrontMM = c.front;
    cfg.FlapBackMM = c.back;
    const std::string data = marshalConfig(cfg);
    // Both switches, the PDF/X switch and an empty profile, the default ink
    // limit, then three strings of a length byte each.
    EXPECT_EQ(data.size(), base.size() + 2 + 2 + 4 + 3 + c.form.size() + c.front.size() + c.back.size());
    EXPECT_EQ(data.substr(base.size() + 4, 4), std::string("\x2c\x01\x00\x00", 4));
    EXPECT_EQ(data.substr(base.size(), 2), std::string(c.upload ? "\x01\x00" : "\x00\x00", 2));
    auto back = unmarshalConfig(data);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back.value(), cfg);
  }
  auto older = unmarshalConfig(base + std::string("\x01\x01", 2));
  ASSERT_TRUE(older.ok());
  EXPECT_EQ(older->CoverForm, "plain");
  EXPECT_EQ(older->FlapFrontMM, "90");
  EXPECT_EQ(older->FlapBackMM, "90");

  AppConfig fromJson;
  ASSERT_TRUE(DecodeJson(Json::parse(R"({"coverForm": "flaps", "flapFrontMM": "100"})"), fromJson).ok());
  EXPECT_EQ(fromJson.CoverForm, "flaps");
  EXPECT_EQ(fromJson.FlapFrontMM, "100");
  EXPECT_EQ(fromJson.FlapBackMM, "90");
  EXPECT_EQ(EncodeJson(fromJson)["flapBackMM"], "90");
}

// The case parameters follow the form only when one differs from its
// default; a file without them reads as the default case.
TEST(ConfigFile, CaseParametersFollowTheForm) {
  const std::string base = marshalConfig(AppConfig{});
  AppConfig plainCase;
  plainCase.CoverForm = "case";
  const std::string formOnly = marshalConfig(plainCase);
  // Upload and PDF/X switches, the PDF/X profile, the ink limit, then the
  // form and both flap widths.
  EXPECT_EQ(formOnly.size(), base.size() + 2 + 2 + 4 + 3 + 4 + 2 + 2) << "no case parameters written";

  struct Case {
    const char* name;
    std::string form;
    void (*change)(AppConfig&);
  };
  const Case cases[] = {
      {"a case with a thicker board", "case", [](AppConfig& c) { c.BoardMM = "3"; }},
      {"a jacket with more ease", "jacket", [](AppConfig& c) { c.EaseMM = "2.5"; }},
      {"a plain form keeps a typed turn-in", "plain", [](AppConfig& c) { c.TurnInMM = "18"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppConfig cfg;
    cfg.CoverForm = c.form;
    c.change(cfg);
    auto back = unmarshalConfig(marshalConfig(cfg));
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back.value(), cfg);
  }
  auto older = unmarshalConfig(formOnly);
  ASSERT_TRUE(older.ok());
  EXPECT_EQ(older->CoverForm, "case");
  EXPECT_EQ(older->BoardMM, "2.5");
  EXPECT_EQ(older->TurnInMM, "15");

  AppConfig fromJson;
  ASSERT_TRUE(DecodeJson(Json::parse(R"({"coverForm": "case", "jointMM": "9"})"), fromJson).ok());
  EXPECT_EQ(fromJson.JointMM, "9");
  EXPECT_EQ(fromJson.SquareMM, "3");
  EXPECT_EQ(EncodeJson(fromJson)["easeMM"], "1");
}

}  // namespace
}  // namespace quarvel
