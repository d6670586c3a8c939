#include "app/command_line.h"

#include <iterator>
#include <string>

#include "app/app.h"

namespace quarvel {

int RunCallCommand(App& app, const std::vector<std::string>& args, std::ostream& out,
                   std::ostream& err, std::istream& in) {
  if (args.empty() || args.size() > 2) {
    err << "사용법: quarvel call 작업이름 [JSON 인수 배열 | -]\n";
    return 1;
  }
  Json callArgs = Json::array();
  if (args.size() == 2) {
    const bool fromInput = args[1] == "-";
    std::string text = args[1];
    if (fromInput) text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    callArgs = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (callArgs.is_discarded()) {
      err << "인수가 올바른 JSON이 아닙니다: " << (fromInput ? "(표준 입력)" : args[1]) << "\n";
      return 1;
    }
  }
  OpResult r = app.Call(args[0], callArgs);
  // What the call came upon that the user must know (a configuration file kept aside).
  for (const std::string& notice : app.takeStartNotices()) err << notice << "\n";
  if (!r) {
    err << r.error().message() << "\n";
    return 1;
  }
  out << r.value().dump(-1, ' ', false, Json::error_handler_t::replace) << "\n";
  return 0;
}

}  // namespace quarvel
