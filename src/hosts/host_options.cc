#include "hosts/host_options.h"

#include <cstdlib>

#include "core/format.h"

namespace quarvel {

Result<HostOptions> ParseHostOptions(const std::vector<std::string>& args) {
  HostOptions o;
  bool browserOnly = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& out) -> Status {
      if (i + 1 >= args.size()) return Errorf("%s 뒤에 값이 필요합니다", {a});
      out = args[++i];
      return Status::Ok();
    };
    std::string v;
    if (a == "--") {
      o.files.insert(o.files.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
      break;
    }
    if (a.empty() || a[0] != '-') {
      o.files.push_back(a);
      continue;
    }
    if (a == "--browser") {
      o.browser = true;
    } else if (a == "--self-check") {
      o.selfCheck = true;
    } else if (a == "--no-open") {
      o.openBrowser = false;
      browserOnly = true;
    } else if (a == "--port") {
      if (Status s = value(v); !s) return s.error();
      char* end = nullptr;
      long port = std::strtol(v.c_str(), &end, 10);
      if (v.empty() || *end != '\0' || port < 0 || port > 65535) {
        return Errorf("포트 번호가 잘못되었습니다: %s", {v});
      }
      o.port = static_cast<int>(port);
      browserOnly = true;
    } else if (a == "--token") {
      if (Status s = value(o.token); !s) return s.error();
      if (o.token.empty()) return Error("토큰이 비어 있습니다");
      browserOnly = true;
    } else if (a == "--script-dialogs") {
      if (Status s = value(o.scriptDialogs); !s) return s.error();
      browserOnly = true;
    } else {
      return Errorf("알 수 없는 옵션입니다: %s", {a});
    }
  }
  if (browserOnly && !o.browser) return Error("이 옵션은 --browser와 함께만 쓸 수 있습니다");
  if (o.selfCheck && o.browser) return Error("--self-check는 창 방식에서만 쓸 수 있습니다");
  if (!o.files.empty() && o.browser) return Error("파일은 창 방식에서만 열 수 있습니다");
  return o;
}

}  // namespace quarvel
