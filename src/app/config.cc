#include "app/config.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <ctime>
#include <limits>

#include "core/version.h"
#include "core/clock.h"
#include "core/files.h"
#include "core/format.h"
#include "core/paths.h"

namespace quarvel {
namespace {

// Far more than the thirteen fields ever take.
constexpr uint64_t kMaxConfigBytes = 1 << 20;

// Writes seven bits a byte, lowest first, with the high bit set on all but the last byte. 300
// becomes AC 02: 300 & 7F is 2C, marked as AC, and 300 >> 7 is 2.
void PutUvarint(std::string& out, uint32_t v) {
  while (v >= 0x80) {
    out += static_cast<char>((v & 0x7F) | 0x80);
    v >>= 7;
  }
  out += static_cast<char>(v);
}

// The length counts bytes, not characters: two Hangul syllables in UTF-8 are written as length 6.
void PutString(std::string& out, const std::string& s) {
  PutUvarint(out, static_cast<uint32_t>(s.size()));
  out += s;
}

void PutInt32(std::string& out, int32_t v) {
  // Going through unsigned keeps the bit pattern of negative positions: -2 is written as FE FF FF
  // FF.
  auto u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) out += static_cast<char>((u >> (8 * i)) & 0xFF);
}

// Reads the fields from the front of a buffer it does not own, so the data must outlive it. Each
// read checks the remaining length before it advances, which keeps pos_ within the data.
class Decoder {
 public:
  explicit Decoder(std::string_view data) : d_(data) {}

  Result<uint32_t> Uvarint() {
    uint32_t v = 0;
    // Five groups of seven bits are enough for 32 bits; a fifth byte that still has its high bit
    // set is an error. Bits above the 32nd are dropped by the cast.
    for (int i = 0; i < 5; ++i) {
      if (pos_ >= d_.size()) return Error("데이터가 짧습니다");
      auto b = static_cast<uint8_t>(d_[pos_++]);
      v |= static_cast<uint32_t>(static_cast<uint64_t>(b & 0x7F) << (7 * i));
      if ((b & 0x80) == 0) return v;
    }
    return Error("잘못된 7-bit 정수");
  }
  Result<std::string> String() {
    auto n = Uvarint();
    if (!n) return n.error();
    // pos_ never passes the end, so this subtraction cannot wrap, and a huge length is refused
    // before anything is copied.
    if (*n > d_.size() - pos_) return Error("데이터가 짧습니다");
    std::string s(d_.substr(pos_, *n));
    pos_ += *n;
    return s;
  }
  Result<int32_t> Int32() {
    if (d_.size() - pos_ < 4) return Error("데이터가 짧습니다");
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(static_cast<uint8_t>(d_[pos_ + i])) << (8 * i);
    pos_ += 4;
    return static_cast<int32_t>(u);
  }
  Result<bool> Bool() {
    if (pos_ >= d_.size()) return Error("데이터가 짧습니다");
    return d_[pos_++] != 0;
  }

 private:
  std::string_view d_;
  size_t pos_ = 0;
};

}  // namespace

// The JSON form: one list of keys and members, walked by decoding and encoding.
constexpr auto kAppConfigFields = [](auto& c, auto&& field) {
  field("programName", c.ProgramName);
  field("winX", c.WinX);
  field("winY", c.WinY);
  field("chkPaper", c.ChkPaper);
  field("chkCropMark", c.ChkCropMark);
  field("paperWidth", c.PaperWidth);
  field("paperHeight", c.PaperHeight);
  field("topMargin", c.TopMargin);
  field("rightMargin", c.RightMargin);
  field("cropW", c.CropW);
  field("cropH", c.CropH);
  field("cropMarkWidth", c.CropMarkWidth);
  field("cropMarkLen", c.CropMarkLen);
  field("cropMarkGap", c.CropMarkGap);
  field("uploadMode", c.UploadMode);
  field("uploadFilePerSet", c.UploadFilePerSet);
  field("pdfx", c.Pdfx);
  field("pdfxProfile", c.PdfxProfile);
  field("inkLimitPercent", c.InkLimitPercent);
  field("coverForm", c.CoverForm);
  field("flapFrontMM", c.FlapFrontMM);
  field("flapBackMM", c.FlapBackMM);
  field("boardMM", c.BoardMM);
  field("squareMM", c.SquareMM);
  field("jointMM", c.JointMM);
  field("turnInMM", c.TurnInMM);
  field("spineExtraMM", c.SpineExtraMM);
  field("easeMM", c.EaseMM);
};

namespace {

bool IsWindowPosition(std::string_view key) { return key == "winX" || key == "winY"; }

// A window position is any whole number; one beyond the 32 bits of the file
// is pinned to the nearest end (far off the screen stays far off, on the
// same side) rather than refused with the whole record or cut to its low bits.
bool DecodeWindowPosition(const Json& j, int32_t& out) {
  constexpr int32_t kLow = std::numeric_limits<int32_t>::min();
  constexpr int32_t kHigh = std::numeric_limits<int32_t>::max();
  if (j.is_number_unsigned()) {
    out = j.get<uint64_t>() > static_cast<uint64_t>(kHigh) ? kHigh : static_cast<int32_t>(j.get<uint64_t>());
    return true;
  }
  if (j.is_number_integer()) {
    out = static_cast<int32_t>(std::clamp<int64_t>(j.get<int64_t>(), kLow, kHigh));
    return true;
  }
  if (j.is_number_float()) {
    double d = j.get<double>();
    if (!std::isfinite(d) || std::trunc(d) != d) return false;
    out = static_cast<int32_t>(std::clamp<double>(d, kLow, kHigh));
    return true;
  }
  return false;
}

}  // namespace

Status DecodeJson(const Json& j, AppConfig& c) {
  // Keys that are absent keep the zero value, as a freshly decoded record
  // has: an empty ProgramName is later written as "Quarvel#".
  c = AppConfig{};
  c.ProgramName = c.PaperWidth = c.PaperHeight = c.TopMargin = c.RightMargin = c.CropW =
      c.CropH = "";
  c.ChkCropMark = false;
  c.CropMarkWidth = c.CropMarkLen = c.CropMarkGap = 0;
  Status rest = DecodeRecordInto(j, "AppConfig", c, [](auto& rec, auto&& field) {
    kAppConfigFields(rec, [&](const char* key, auto& member) {
      if (!IsWindowPosition(key)) field(key, member);
    });
  });
  if (!rest || !j.is_object()) return rest;
  for (auto [key, member] : {std::pair{"winX", &c.WinX}, std::pair{"winY", &c.WinY}}) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) continue;
    if (!DecodeWindowPosition(*it, *member)) {
      return Errorf("AppConfig: \"%s\" 값의 형식이 잘못되었습니다", {key});
    }
  }
  return Status::Ok();
}

Json EncodeJson(const AppConfig& c) { return EncodeRecord(c, kAppConfigFields); }

std::string marshalConfig(const AppConfig& c) {
  std::string out;
  PutString(out, c.ProgramName.empty() ? "Quarvel#" : c.ProgramName);
  PutString(out, "");
  PutString(out, "");
  PutInt32(out, c.WinX);
  PutInt32(out, c.WinY);
  out += static_cast<char>(c.ChkPaper ? 1 : 0);
  out += static_cast<char>(c.ChkCropMark ? 1 : 0);
  for (const std::string* s :
       {&c.PaperWidth, &c.PaperHeight, &c.TopMargin, &c.RightMargin, &c.CropW, &c.CropH}) {
    PutString(out, *s);
  }
  // The upload switches only when one is on: a file with both off stays the
  // 13 fields that every reader of this format knows.
  const AppConfig defaults;
  const std::string* caseFields[] = {&c.BoardMM, &c.SquareMM, &c.JointMM,
                                     &c.TurnInMM, &c.SpineExtraMM, &c.EaseMM};
  const std::string* caseDefaults[] = {&defaults.BoardMM, &defaults.SquareMM, &defaults.JointMM,
                                       &defaults.TurnInMM, &defaults.SpineExtraMM, &defaults.EaseMM};
  bool caseGiven = false;
  for (size_t i = 0; i < std::size(caseFields); ++i) caseGiven |= *caseFields[i] != *caseDefaults[i];
  const bool form = c.CoverForm != defaults.CoverForm || c.FlapFrontMM != defaults.FlapFrontMM ||
                    c.FlapBackMM != defaults.FlapBackMM || caseGiven;
  const bool pdfx = c.Pdfx || !c.PdfxProfile.empty();
  // A limit that preflight refuses is not kept: it reads as the default.
  const bool ownInkLimit = c.InkLimitPercent != kDefaultInkLimitPercent && InkLimitAccepted(c.InkLimitPercent);
  // Each later part needs the ones before it: the fields are read in order.
  const bool ink = ownInkLimit || form;
  if (c.UploadMode || c.UploadFilePerSet || pdfx || ink) {
    out += static_cast<char>(c.UploadMode ? 1 : 0);
    out += static_cast<char>(c.UploadFilePerSet ? 1 : 0);
  }
  if (pdfx || ink) {
    out += static_cast<char>(c.Pdfx ? 1 : 0);
    PutString(out, c.PdfxProfile);
  }
  if (ink) {
    PutInt32(out, static_cast<int32_t>(ownInkLimit ? std::lround(c.InkLimitPercent) : kDefaultInkLimitPercent));
  }
  if (form) {
    for (const std::string* s : {&c.CoverForm, &c.FlapFrontMM, &c.FlapBackMM}) PutString(out, *s);
  }
  if (caseGiven) {
    for (const std::string* s : caseFields) PutString(out, *s);
  }
  return out;
}

Result<AppConfig> unmarshalConfig(std::string_view data) {
  Decoder d(data);
  AppConfig c;
#define QV_TAKE(expr, target)         \
  do {                                \
    auto r_ = (expr);                 \
    if (!r_) return r_.error();       \
    target = std::move(r_.value());   \
  } while (0)
  std::string reserved;
  QV_TAKE(d.String(), c.ProgramName);
  QV_TAKE(d.String(), reserved);
  QV_TAKE(d.String(), reserved);
  QV_TAKE(d.Int32(), c.WinX);
  QV_TAKE(d.Int32(), c.WinY);
  QV_TAKE(d.Bool(), c.ChkPaper);
  QV_TAKE(d.Bool(), c.ChkCropMark);
  QV_TAKE(d.String(), c.PaperWidth);
  QV_TAKE(d.String(), c.PaperHeight);
  QV_TAKE(d.String(), c.TopMargin);
  QV_TAKE(d.String(), c.RightMargin);
  QV_TAKE(d.String(), c.CropW);
  QV_TAKE(d.String(), c.CropH);
#undef QV_TAKE
  // Written by later versions only: absent means off.
  if (auto upload = d.Bool()) {
    c.UploadMode = *upload;
    if (auto perSet = d.Bool()) c.UploadFilePerSet = *perSet;
  }
  if (auto pdfx = d.Bool()) {
    c.Pdfx = *pdfx;
    if (auto profile = d.String()) c.PdfxProfile = *profile;
  }
  if (auto ink = d.Int32(); ink && InkLimitAccepted(*ink)) c.InkLimitPercent = *ink;
  if (auto form = d.String()) {
    c.CoverForm = *form;
    if (auto front = d.String()) c.FlapFrontMM = *front;
    if (auto back = d.String()) c.FlapBackMM = *back;
  }
  for (std::string* s : {&c.BoardMM, &c.SquareMM, &c.JointMM, &c.TurnInMM, &c.SpineExtraMM, &c.EaseMM}) {
    auto value = d.String();
    if (!value) break;
    *s = *value;
  }
  return c;
}

ConfigProbes RealConfigProbes() {
  return {
      [](const std::string& path) { return IsRegularFile(path); },
      [](const std::string& dir) { return IsDirectory(dir) && CanWrite(dir); },
  };
}

ConfigLocation ChooseConfigFile(const ConfigPlaces& places, const ConfigProbes& probes) {
  if (!places.executableDir.empty()) {
    std::string portable = JoinPath(places.executableDir, "quarvel.cfg");
    // Both tests must pass: a portable file in a folder that cannot be written is passed over,
    // since later saves belong in the user's folder.
    if (probes.isRegularFile(portable) && probes.isWritableDir(places.executableDir)) {
      return {portable, false};
    }
  }
  std::string base = places.xdgConfigHome;
  if (base.empty() || base[0] != '/') {
    // With no home folder known, the name is relative to the working directory and no folder is
    // created for it.
    if (places.home.empty()) return {"quarvel.cfg", false};
    base = JoinPath(places.home, ".config");
  }
  return {JoinPath(JoinPath(base, "quarvel"), "quarvel.cfg"), true};
}

ConfigLocation configFileLocation() {
  ConfigPlaces places;
  places.executableDir = ExecutableDir();
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  places.xdgConfigHome = xdg ? xdg : "";
  places.home = HomeDir();
  return ChooseConfigFile(places, RealConfigProbes());
}

std::string configFilePath() { return configFileLocation().path; }

Status MakeConfigFolder(const std::string& path) { return MakeDirAll(DirName(path), 0700); }

namespace {

// Moves a file too large to be ours to a free name beside it, so that the
// next save does not replace what may be the user's data; tells where.
std::string KeepAside(const std::string& path) {
  auto moved = MoveAside(path, ".too-large");
  const std::string limit = Format("%d MB", {static_cast<long long>(kMaxConfigBytes >> 20)});
  if (!moved) {
    return Format("설정 파일이 너무 커서 (최대 %s) 읽지 않았고, 옮겨 두지도 못했습니다: %s: %s",
                  {limit, path, moved.error().message()});
  }
  return Format("설정 파일이 너무 커서 (최대 %s) 읽지 않고 %s(으)로 옮겨 두었습니다. 기본 설정을 씁니다.",
                {limit, *moved});
}

}  // namespace

AppConfig LoadConfig(const std::string& path, std::string* notice) {
  // Only a regular file of sane size is read: a FIFO or a device in its place
  // would block or never end.
  auto data = ReadFileBounded(path, kMaxConfigBytes);
  if (!data) {
    if (data.error().Is(ErrorKind::kTooLarge)) {
      std::string told = KeepAside(path);
      if (notice) *notice = told;
    }
    return AppConfig{};
  }
  auto c = unmarshalConfig(*data);
  if (!c) return AppConfig{};
  return c.value();
}

Status SaveConfig(const std::string& path, const AppConfig& c) {
  // A link in the configuration's place (a dotfiles folder) stays a link.
  auto target = FinalLinkTarget(path);
  if (!target) return target.error();
  return WriteFileWhole(*target, marshalConfig(c));
}

std::string launchedMarkerPath() { return JoinPath(UserStateDir(), "quarvel_launched"); }

std::string oldLaunchedMarkerPath() {
  auto dir = UserTempDir();
  if (!dir) return "";
  return JoinPath(*dir, "quarvel_launched");
}

namespace {

Status writeMarker(const std::string& content) {
  const std::string path = launchedMarkerPath();
  if (Status made = MakeDirAll(DirName(path), 0700); !made) return made;
  return WriteNoFollow(path, content);
}

bool isMarker(const std::string& path) {
  return !path.empty() && FileExists(path) && !IsDirectory(path);
}

}  // namespace

void persistLaunchedMarker() {
  std::string content = std::string("Quarvel ") + kAppVersion + "\n" +
                        LocalDateTimeRfc3339(std::time(nullptr)) + "\n";
  (void)writeMarker(content);
}

bool hasLaunchedBefore() {
  if (isMarker(launchedMarkerPath())) return true;
  // A marker of an earlier version in the temporary folder counts once: it is
  // carried over to the state folder and removed, so it is never read again.
  const std::string old = oldLaunchedMarkerPath();
  if (!isMarker(old)) return false;
  auto content = ReadFileBounded(old, kMaxConfigBytes);
  if (writeMarker(content ? *content : std::string("Quarvel\n"))) RemoveQuietly(old);
  return true;
}

}  // namespace quarvel
