/*
 * Builds the watcher's settings from the command line and an optional JSON file, and checks the
 * two folders. ParseWatchCommand first gathers the words apart, then lets ReadWatchConfigFile fill
 * the settings, and last lays the given words over them, so the line wins wherever --config
 * stands. Folders come out absolute, each taken from the place it was written in.
 * CheckWatchFolders is a separate step for the caller to run afterwards.
 */
#include "watch/watch_options.h"

#include <cmath>
#include <cstdlib>

#include "app/command_line.h"
#include "core/files.h"
#include "core/format.h"
#include "core/json_fields.h"
#include "core/paths.h"

namespace quarvel {
namespace {

constexpr uint64_t kMaxConfigBytes = 1 << 20;
constexpr int kMaxWorkers = 256;

Result<int> WorkerCount(const std::string& text) {
  char* end = nullptr;
  const long n = std::strtol(text.c_str(), &end, 10);
  // Text left over after the number ("4x") is refused. A number too large for long is clamped by
  // strtol and so fails the upper bound, which also keeps the cast to int in range.
  if (text.empty() || *end != '\0' || n < 1 || n > kMaxWorkers) {
    return Errorf("--workers 값은 1에서 %d 사이의 정수여야 합니다: %s", {kMaxWorkers, text});
  }
  return static_cast<int>(n);
}

Result<double> Seconds(const std::string& text) {
  char* end = nullptr;
  const double s = std::strtod(text.c_str(), &end);
  // The empty test is needed because strtod reads "" as 0, which would pass as a valid time.
  // strtod also accepts "inf" and "nan", hence the isfinite test.
  if (text.empty() || *end != '\0' || !std::isfinite(s) || s < 0) {
    return Errorf("--missing-timeout 값은 0 이상의 초여야 합니다: %s", {text});
  }
  return s;
}

std::string Absolute(const std::string& path, const std::string& base) {
  // An empty path stays empty instead of becoming the base folder, so "in": "" in a config file
  // still ends in the missing folder error.
  if (path.empty() || path.front() == '/') return path;
  return JoinPath(base, path);
}

std::string CurrentFolder() {
  auto here = ResolvePath(".");
  return here ? *here : ".";
}

}  // namespace

// Changes only the settings whose keys are present and ignores unknown keys. On an error, values
// read before the bad one are already stored, so the settings should then be dropped, as
// ParseWatchCommand does.
Status ReadWatchConfigFile(const std::string& path, WatchSettings& settings) {
  auto text = ReadFileBounded(path, kMaxConfigBytes);
  if (!text) return Errorf("감시 설정 파일을 읽지 못했습니다: %s: %w", {path, text.error()});
  Json j = Json::parse(*text, nullptr, false);
  // Broken JSON gives a discarded value, which is no object either, so this one test covers both
  // cases.
  if (!j.is_object()) return Errorf("감시 설정 파일이 JSON 객체가 아닙니다: %s", {path});
  // Relative folders start at the config file's own folder: with /srv/etc/w.json, "in": "jobs"
  // means /srv/etc/jobs, while the word jobs on a line run from /srv means /srv/jobs.
  const std::string base = DirName(Absolute(path, CurrentFolder()));
  auto bad = [&](const char* key) { return Errorf("감시 설정 파일의 \"%s\" 값이 잘못되었습니다: %s", {key, path}); };
  for (const char* key : {"in", "out"}) {
    if (!j.contains(key)) continue;
    if (!j[key].is_string()) return bad(key);
    (std::string(key) == "in" ? settings.in : settings.out) = Absolute(j[key].get<std::string>(), base);
  }
  if (j.contains("workers")) {
    // 4.0 and "4" are refused; a whole number then passes through WorkerCount, so file and line
    // share one range.
    if (!j["workers"].is_number_integer()) return bad("workers");
    auto n = WorkerCount(std::to_string(j["workers"].get<int64_t>()));
    if (!n) return bad("workers");
    settings.workers = *n;
  }
  if (j.contains("once")) {
    if (!j["once"].is_boolean()) return bad("once");
    settings.once = j["once"].get<bool>();
  }
  if (j.contains("missingTimeout")) {
    if (!j["missingTimeout"].is_number() || j["missingTimeout"].get<double>() < 0) return bad("missingTimeout");
    settings.missingTimeoutSeconds = j["missingTimeout"].get<double>();
  }
  return Status::Ok();
}

Result<WatchCommand> ParseWatchCommand(const std::vector<std::string>& args) {
  WatchCommand command;
  WatchSettings fromLine;
  // These flags tell a given value from a default, so an option left out cannot overwrite what the
  // config file set.
  bool once = false, workers = false, timeout = false;
  std::string config;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& word = args[i];
    auto value = [&]() -> Result<std::string> {
      if (i + 1 >= args.size()) return Errorf("%s 옵션에 값이 필요합니다", {word});
      // Moves the loop past the value. `word` still refers to the option itself, which the
      // comparisons below depend on.
      return args[++i];
    };
    if (word == "-h" || word == "--help") {
      // Returns before the folder checks, so the settings may be empty; callers have to test
      // `help` first.
      command.help = true;
      return command;
    } else if (word == "--once") {
      once = true;
    } else if (word == "--out" || word == "--workers" || word == "--missing-timeout" || word == "--config") {
      auto v = value();
      if (!v) return v.error();
      if (word == "--out") {
        fromLine.out = *v;
      } else if (word == "--config") {
        config = *v;
      } else if (word == "--workers") {
        auto n = WorkerCount(*v);
        if (!n) return n.error();
        fromLine.workers = *n;
        workers = true;
      } else {
        auto s = Seconds(*v);
        if (!s) return s.error();
        fromLine.missingTimeoutSeconds = *s;
        timeout = true;
      }
    } else if (!word.empty() && word[0] == '-') {
      return Errorf("watch의 알 수 없는 옵션입니다: %s", {word});
    } else if (fromLine.in.empty()) {
      fromLine.in = word;
    } else {
      return Errorf("받는 폴더는 하나만 줄 수 있습니다: %s", {word});
    }
  }
  WatchSettings& s = command.settings;
  if (!config.empty()) {
    if (Status st = ReadWatchConfigFile(config, s); !st) return st.error();
  }
  const std::string here = CurrentFolder();
  if (!fromLine.in.empty()) s.in = Absolute(fromLine.in, here);
  if (!fromLine.out.empty()) s.out = Absolute(fromLine.out, here);
  if (workers) s.workers = fromLine.workers;
  if (timeout) s.missingTimeoutSeconds = fromLine.missingTimeoutSeconds;
  if (once) s.once = true;
  if (s.in.empty()) return Error("받는 폴더가 필요합니다");
  if (s.out.empty()) return Error("내보낼 폴더가 필요합니다 (--out)");
  return command;
}

Status CheckWatchFolders(const WatchSettings& settings) {
  if (!IsDirectory(settings.in)) return Errorf("받는 폴더가 없습니다: %s", {settings.in});
  if (!IsDirectory(settings.out)) return Errorf("내보낼 폴더가 없습니다: %s", {settings.out});
  if (!CanWrite(settings.out)) return Errorf("내보낼 폴더에 쓸 수 없습니다: %s", {settings.out});
  if (!CanWrite(settings.in)) return Errorf("받는 폴더에 쓸 수 없습니다: %s", {settings.in});
  return Status::Ok();
}

std::string WatchUsageText() {
  return std::string("사용법: ") + kWatchUsage + "\n" +
         "       " + kWatchConfigUsage + "\n"
         "받는 폴더에 놓인 작업 파일(.qrvx 설정 문서, .cover.json 표지 요청)로 표지를 만들어\n"
         "내보낼 폴더에 씁니다. 끝난 작업은 done/에, 실패한 작업은 failed/에 옮깁니다.\n"
         "  --workers N            동시에 만드는 표지 수 (기본: 프로세서 코어 수)\n"
         "  --once                 있는 작업만 처리하고 끝냅니다 (실패가 있으면 1)\n"
         "  --missing-timeout 초   없는 PDF를 기다리는 시간 (기본 600)\n"
         "  --config 파일          설정 파일(JSON: in, out, workers, missingTimeout)\n";
}

}  // namespace quarvel
