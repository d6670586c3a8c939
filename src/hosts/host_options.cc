/*
 * Turns the command line into HostOptions, or into the first error met. ParseHostOptions walks the
 * words once, looks options up in HostOptionList and asks LooksLikeFile about the others. Rules
 * between options are checked after the walk, so their order on the command line does not matter.
 */
#include "hosts/host_options.h"

#include <cstdlib>

#include "core/files.h"
#include "core/format.h"
#include "hosts/opened_files.h"
#include "services/settings_document.h"

namespace quarvel {
namespace {

const OptionInfo* FindOption(const std::string& arg) {
  for (const OptionInfo& o : HostOptionList()) {
    // An empty alias is skipped, so it can never match an argument.
    if (arg == o.name || (*o.alias && arg == o.alias)) return &o;
  }
  return nullptr;
}

}  // namespace

const std::vector<OptionInfo>& HostOptionList() {
  // A non-empty third field makes the parser take the next word as the value. An option added here
  // also needs a branch in ParseHostOptions, or it is accepted without effect.
  static const std::vector<OptionInfo> kOptions = {
      {"--browser", "", "", "창 대신 브라우저 방식으로 엽니다 (127.0.0.1에서 화면을 제공)"},
      {"--port", "", "N", "브라우저 방식의 포트 (0은 빈 포트를 고릅니다; 기본값 0)"},
      {"--no-open", "", "", "브라우저 방식에서 브라우저도, 만든 표지도 열지 않습니다"},
      {"--token", "", "T", "브라우저 방식의 비밀 토큰 (기본값은 무작위)"},
      {"--script-dialogs", "", "FILE", "파일 대화 상자를 FILE의 JSON 목록으로 답합니다 (시험용)"},
      {"--self-check", "", "", "창을 열고 화면에서 백엔드로 한 번 호출한 뒤 결과를 쓰고 닫습니다"},
      {"--version", "", "", "버전을 쓰고 끝냅니다"},
      {"--help", "-h", "", "이 도움말을 쓰고 끝냅니다"},
  };
  return kOptions;
}

bool LooksLikeFile(const std::string& word, const FileProbe& exists) {
  if (word.empty()) return false;
  if (word.find('/') != std::string::npos) return true;
  // The names the window opens (hosts/opened_files.h), there or not.
  if (IsPdfName(word) || HasSettingsExtension(word)) return true;
  return exists ? exists(word) : FileExists(word);
}

Result<HostOptions> ParseHostOptions(const std::vector<std::string>& args, const FileProbe& exists) {
  HostOptions o;
  // Remembers that a browser option was seen, since --browser may still follow, as in "--port 80
  // --browser".
  bool browserOnly = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--") {
      o.files.insert(o.files.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
      break;
    }
    // A lone "-" goes on to the option lookup and is refused there; an empty word is refused as no
    // file.
    if (a.empty() || a[0] != '-') {
      if (!LooksLikeFile(a, exists)) {
        return Errorf("알 수 없는 명령입니다: %s (이 이름의 파일을 열려면 'quarvel -- %s')", {a, a});
      }
      o.files.push_back(a);
      continue;
    }
    const OptionInfo* option = FindOption(a);
    if (!option) return Errorf("알 수 없는 옵션입니다: %s", {a});
    std::string v;
    if (*option->value) {
      if (i + 1 >= args.size()) return Errorf("%s 뒤에 값이 필요합니다", {a});
      // The next word is taken whatever it looks like: "--token --port" makes "--port" the token.
      v = args[++i];
    }
    const std::string name = option->name;
    if (name == "--browser") {
      o.browser = true;
    } else if (name == "--self-check") {
      o.selfCheck = true;
    } else if (name == "--help") {
      o.help = true;
    } else if (name == "--version") {
      o.version = true;
    } else if (name == "--no-open") {
      o.openBrowser = false;
      browserOnly = true;
    } else if (name == "--port") {
      char* end = nullptr;
      long port = std::strtol(v.c_str(), &end, 10);
      // "80x" stops at the x and is refused. An empty value needs its own test, because strtol
      // gives 0 for it with end on the terminator. A number too big for long is clamped to its
      // limit and fails the range.
      if (v.empty() || *end != '\0' || port < 0 || port > 65535) {
        return Errorf("포트 번호가 잘못되었습니다: %s", {v});
      }
      o.port = static_cast<int>(port);
      browserOnly = true;
    } else if (name == "--token") {
      if (v.empty()) return Error("토큰이 비어 있습니다");
      o.token = v;
      browserOnly = true;
    } else if (name == "--script-dialogs") {
      o.scriptDialogs = v;
      browserOnly = true;
    }
  }
  // The usage or the version is given whatever valid options come with it.
  if (o.help || o.version) return o;
  if (browserOnly && !o.browser) return Error("이 옵션은 --browser와 함께만 쓸 수 있습니다");
  if (o.selfCheck && o.browser) return Error("--self-check는 창 방식에서만 쓸 수 있습니다");
  if (!o.files.empty() && o.browser) return Error("파일은 창 방식에서만 열 수 있습니다");
  return o;
}

}  // namespace quarvel
