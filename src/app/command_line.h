// The command line: `quarvel call NAME [ARGS_JSON | -]`, `quarvel call --list`,
// the usage text of `quarvel --help`, and how every way in ends.
#pragma once

#include <iostream>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace quarvel {

class App;
class OperationTable;

// How `quarvel call` is used, for the help texts.
inline constexpr const char* kCallUsage = "quarvel call 작업이름 [JSON 인수 배열 | -]";

// How `quarvel watch` is used (the hot folder, src/watch/), for the help texts.
inline constexpr const char* kWatchUsage =
    "quarvel watch 받는폴더 --out 내보낼폴더 [--workers N] [--once] [--missing-timeout 초]";
inline constexpr const char* kWatchConfigUsage = "quarvel watch --config 설정파일.json";

// Exit codes of every way in (the man page's EXIT STATUS).
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;  // the operation, the window or the host failed
inline constexpr int kExitUsage = 2;    // the command line itself is wrong: nothing was done

// `quarvel call --list`: one line per operation of the table, its name and
// then its argument array ("CalcThickness  [integer, number, boolean]").
std::string OperationListText(const OperationTable& ops);

// Writes "quarvel: MESSAGE" and where to read more (`hint`, a command) to
// `err`; gives kExitUsage.
int ReportUsageError(std::ostream& err, const std::string& message,
                     const std::string& hint = "quarvel --help");

// Runs the words after `call`: `NAME [ARGS_JSON]` prints the JSON result to
// `out` and gives 0, or prints the operation's error to `err` and gives 1.
// ARGS_JSON "-" reads the argument array from `in` (a large request does not
// fit in one command-line argument, which Linux limits to 128 KiB). `--list`
// and `-h`/`--help` print the operations or the call's usage. An unknown
// operation, arguments that are no JSON array, a missing name or extra words
// are usage errors (2), and no operation runs.
int RunCallCommand(App& app, const std::vector<std::string>& args, std::ostream& out,
                   std::ostream& err, std::istream& in = std::cin);

}  // namespace quarvel
