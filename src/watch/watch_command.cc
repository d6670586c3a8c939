/*
 * Runs the watch subcommand: parses its words, checks the folders, then hands settings, cover
 * steps and configuration to a Watcher, whose result becomes the exit code.
 */
#include "watch/watch_command.h"

#include "app/app.h"
#include "app/command_line.h"
#include "platform/stop_signals.h"
#include "watch/watch_options.h"
#include "watch/watcher.h"

namespace quarvel {

int RunWatchCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  auto command = ParseWatchCommand(args);
  if (!command) return ReportUsageError(err, command.error().message(), "quarvel watch --help");
  if (command->help) {
    out << WatchUsageText();
    return kExitSuccess;
  }
  if (Status st = CheckWatchFolders(command->settings); !st) {
    err << "quarvel: " << st.error().message() << "\n";
    return kExitUsage;
  }
  // The order of these locals matters: they go in reverse, so the signal watch is destroyed before
  // the watcher its callback refers to.
  App app;
  const auto steps = app.quietCoverSteps();
  Watcher watcher(command->settings, *steps, app.LoadAppConfig(), out, err);
  // A stop signal lets the running jobs finish; a second one ends at once.
  StopSignalWatch stop([&watcher](int) { watcher.Stop(); });
  return watcher.Run();
}

}  // namespace quarvel
