// The configuration record, its binary file "quarvel.cfg" in the user's
// configuration folder (or beside the executable for portable use), and the
// launched marker in the user's state folder.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/error.h"
#include "core/json_fields.h"
#include "cover/cover_params.h"

namespace quarvel {

struct AppConfig {
  std::string ProgramName = "Quarvel#";
  int32_t WinX = 0;
  int32_t WinY = 0;
  bool ChkPaper = false;
  bool ChkCropMark = true;
  std::string PaperWidth = "470";
  std::string PaperHeight = "315";
  std::string TopMargin = "3";
  std::string RightMargin = "5";
  std::string CropW = "210";
  std::string CropH = "297";
  // Upload mode and its one-file-per-set choice, stored after the 13 fields
  // (files without them read as off).
  bool UploadMode = false;
  bool UploadFilePerSet = false;
  // PDF/X-4 output and the press's CMYK profile ("" the default), stored
  // after the upload switches (files without them read as off).
  bool Pdfx = false;
  std::string PdfxProfile;
  // Preflight's limit of total ink in percent, stored after the PDF/X fields
  // when it is not the default (files without it read as the default).
  double InkLimitPercent = kDefaultInkLimitPercent;
  // The sheet's form and its flaps' widths as typed, stored after the PDF/X
  // part (files without them read as a plain form with 90 mm flaps).
  std::string CoverForm = "plain";
  std::string FlapFrontMM = "90";
  std::string FlapBackMM = "90";
  // The case parameters as typed (cover/case_form.h), after the form, only
  // when one differs from its default.
  std::string BoardMM = "2.5";
  std::string SquareMM = "3";
  std::string JointMM = "8";
  std::string TurnInMM = "15";
  std::string SpineExtraMM = "0";
  std::string EaseMM = "1";
  // Travel with the record, never stored in the file.
  double CropMarkWidth = 0.5;
  double CropMarkLen = 3;
  double CropMarkGap = 3;

  bool operator==(const AppConfig&) const = default;
};

Status DecodeJson(const Json& j, AppConfig& out);
Json EncodeJson(const AppConfig& c);

// The file layout: 13 fields in order, strings as a 7-bit encoded byte length
// and UTF-8 bytes, integers as 32-bit little-endian, switches as one byte;
// then, only when one of them is on or a later part follows, the two upload
// switches, one byte each (readers of the 13 fields ignore them; a file that
// ends before them leaves them off); then, when PDF/X is on, a profile is
// chosen or a later part follows, the PDF/X switch (one byte) and the
// profile's path (a string); then, when it is not the default or the form
// follows, the ink limit as a 32-bit whole percent; then, only when they
// differ from plain with 90 mm flaps (or case parameters follow), the form
// and the two flap widths as strings; then, only when one differs from its
// default, the six case parameters as strings (a file that ends before a
// part leaves it as the defaults).
std::string marshalConfig(const AppConfig& c);
// Fails on the first field that cannot be decoded; bytes after the last field
// are ignored.
Result<AppConfig> unmarshalConfig(std::string_view data);

// The places the configuration file may live.
struct ConfigPlaces {
  std::string executableDir;  // "" when unknown
  std::string xdgConfigHome;  // $XDG_CONFIG_HOME; "" when unset
  std::string home;           // the user's home folder
};

// What the choice asks of the file system; the real checks by default.
struct ConfigProbes {
  std::function<bool(const std::string&)> isRegularFile;
  std::function<bool(const std::string&)> isWritableDir;
};
ConfigProbes RealConfigProbes();

// Where the configuration file is.
struct ConfigLocation {
  std::string path;
  // True for the user's configuration folder, which may still have to be
  // created before the first save; false for the portable file.
  bool inUserFolder = false;
};

// "quarvel.cfg" beside the executable when it exists there and that folder is
// writable (portable use); otherwise "quarvel/quarvel.cfg" in
// $XDG_CONFIG_HOME, or in ~/.config when XDG_CONFIG_HOME is unset or not an
// absolute path (such a value is to be ignored). A user cannot write beside
// an executable installed in /usr/bin.
ConfigLocation ChooseConfigFile(const ConfigPlaces& places, const ConfigProbes& probes);

// The choice for this process: its executable, environment and home folder.
ConfigLocation configFileLocation();
std::string configFilePath();

// Creates the folders of a configuration file in the user's configuration
// folder (owner-only, as that folder's convention is).
Status MakeConfigFolder(const std::string& path);

// Loads the file at `path`; the defaults on any failure. A file larger than
// the 1 MiB a configuration may take is not read: it is renamed aside
// ("quarvel.cfg.too-large", then ".2", ".3" ...), so that no save replaces
// it, and `notice` (when given) gets a Korean text for the user saying where.
AppConfig LoadConfig(const std::string& path, std::string* notice = nullptr);
// Writes the file at `path`; an empty ProgramName is written as "Quarvel#".
// A symbolic link at `path` is kept and the file it leads to is written.
// The error is the operating system's message.
Status SaveConfig(const std::string& path, const AppConfig& c);

// The launched marker "quarvel_launched" in the user's state folder
// (UserStateDir), which survives a reboot; the temporary folder is emptied at
// every boot.
std::string launchedMarkerPath();
// Where earlier versions kept the marker: the user's temporary folder ("" when
// that folder is unusable).
std::string oldLaunchedMarkerPath();
// Writes the marker (creating the state folder); failures are ignored.
void persistLaunchedMarker();
// True when the marker exists and is not a folder. An old marker counts as
// well, once: it is moved into the state folder.
bool hasLaunchedBefore();

}  // namespace quarvel
