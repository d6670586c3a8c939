// A private scratch folder per test, removed afterwards, and TMPDIR pointed at
// a folder of its own so that temporary files of the code under test can be
// counted.
#pragma once

#include <string>
#include <vector>

namespace quarvel::testing {

class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Sets TMPDIR to a fresh folder for the life of the object, and
// XDG_STATE_HOME to another (the launched marker and the crash log never
// touch the user's own), restoring both after.
class TempDirOverride {
 public:
  TempDirOverride();
  ~TempDirOverride();
  const std::string& path() const { return dir_.path(); }
  // The program's state folder under the overridden XDG_STATE_HOME.
  std::string statePath() const { return state_.path() + "/quarvel"; }
  // Names of the entries in the temporary folder, sorted; a process's own
  // folder there (core/process_temp.h) is listed as its entries.
  std::vector<std::string> Entries() const;

 private:
  ScratchDir dir_;
  ScratchDir state_;
  std::string saved_, savedState_;
  bool hadSaved_ = false, hadSavedState_ = false;
};

// Runs a command (argument vector, no shell); gives its exit code and output.
struct CommandResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};
CommandResult RunCommand(const std::vector<std::string>& argv);
// The same with `input` as its standard input.
CommandResult RunCommand(const std::vector<std::string>& argv, const std::string& input);

// Starts a command (argument vector, no shell, output discarded) without
// waiting for it; gives its process id, or -1.
int StartCommand(const std::vector<std::string>& argv);
// Waits for a started command; gives its raw wait status.
int WaitCommand(int pid);

}  // namespace quarvel::testing
