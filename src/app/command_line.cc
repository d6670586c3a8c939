/*
 * Turns the words after `call` into one run of an operation from the app's table. Requests for
 * help or the list are answered first, then the word count and the name are checked, and only then
 * is the argument text read and parsed. Every refusal before the run goes through
 * ReportUsageError, so the usage exit code means that no operation was started. For a run, `out`
 * receives only the JSON result, while notices and errors go to `err`.
 */
#include "app/command_line.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "app/app.h"
#include "core/format.h"
#include "net/host_requests.h"

namespace quarvel {
namespace {

constexpr const char* kListHint = "quarvel call --list";

std::string CallUsageText() {
  return std::string("사용법: ") + kCallUsage + "\n" +
         "       quarvel call --list\n"
         "작업 하나를 JSON 배열의 인수로 실행하고 결과를 JSON으로 씁니다.\n"
         "인수 배열 자리의 - 는 배열을 표준 입력에서 읽습니다 (큰 요청).\n"
         "작업과 인수의 목록: quarvel call --list\n";
}

// The argument array of a call: JSON, an array, within the hosts' depth.
Result<Json> ParseArguments(const std::string& text, const std::string& shown) {
  // Measured on the raw text, so input nested too deeply is refused before the parser builds
  // anything from it.
  if (!JsonNestingWithin(text, kMaxJsonDepth)) {
    return Errorf("인수가 너무 깊게 중첩되어 있습니다 (최대 %d단계): %s", {kMaxJsonDepth, shown});
  }
  Json args = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (args.is_discarded()) return Errorf("인수가 올바른 JSON이 아닙니다: %s", {shown});
  if (!args.is_array()) return Errorf("인수는 JSON 배열이어야 합니다: %s", {shown});
  return args;
}

}  // namespace

std::string OperationListText(const OperationTable& ops) {
  const std::vector<std::string> names = ops.Names();
  size_t width = 0;
  for (const std::string& name : names) width = std::max(width, name.size());
  std::string text;
  for (const std::string& name : names) {
    std::string arguments;
    for (const std::string& a : ops.Arguments(name)) arguments += (arguments.empty() ? "" : ", ") + a;
    // With a longest name of 13 bytes, a name of 7 gets 13 - 7 + 2 = 8 spaces; `width` is at least
    // every name's size, so the unsigned subtraction cannot wrap.
    text += name + std::string(width - name.size() + 2, ' ') + "[" + arguments + "]\n";
  }
  return text;
}

int ReportUsageError(std::ostream& err, const std::string& message, const std::string& hint) {
  err << "quarvel: " << message << "\n" << "자세한 내용은 '" << hint << "'를 보십시오.\n";
  return kExitUsage;
}

int RunCallCommand(App& app, const std::vector<std::string>& args, std::ostream& out,
                   std::ostream& err, std::istream& in) {
  if (args.empty()) return ReportUsageError(err, "작업 이름이 필요합니다", kListHint);
  const std::string& name = args[0];
  if (args.size() == 1 && name == "--list") {
    out << OperationListText(app.operations());
    return kExitSuccess;
  }
  if (args.size() == 1 && (name == "--help" || name == "-h")) {
    out << CallUsageText();
    return kExitSuccess;
  }
  // `--list` or `--help` followed by another word also ends here, since both are accepted only
  // when alone.
  if (!name.empty() && name[0] == '-') {
    return ReportUsageError(err, Format("call의 알 수 없는 옵션입니다: %s", {name}), "quarvel call --help");
  }
  if (args.size() > 2) {
    return ReportUsageError(err, Format("인수가 너무 많습니다: %s (인수 배열은 JSON 하나입니다)", {args[2]}),
                            "quarvel call --help");
  }
  // Checked before `in` is touched, so a mistyped name fails at once instead of waiting for
  // standard input.
  if (!app.operations().Has(name)) {
    return ReportUsageError(err, Format("알 수 없는 작업입니다: %s", {name}), kListHint);
  }
  Json callArgs = Json::array();
  if (args.size() == 2) {
    const bool fromInput = args[1] == "-";
    std::string text = args[1];
    if (fromInput) text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    auto parsed = ParseArguments(text, fromInput ? std::string("(표준 입력)") : ClipMessage(args[1], 200));
    if (!parsed) return ReportUsageError(err, parsed.error().message(), "quarvel call --help");
    callArgs = std::move(parsed.value());
  }
  OpResult r = app.Call(name, callArgs);
  // What the call came upon that the user must know (a configuration file kept aside).
  for (const std::string& notice : app.takeStartNotices()) err << notice << "\n";
  if (!r) {
    err << r.error().message() << "\n";
    return kExitFailure;
  }
  // Invalid UTF-8 in a result string is replaced, where the default handler would make dump throw.
  out << r.value().dump(-1, ' ', false, Json::error_handler_t::replace) << "\n";
  return kExitSuccess;
}

}  // namespace quarvel
