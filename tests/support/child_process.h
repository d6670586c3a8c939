// A program started by a test that keeps running beside it (a host): its
// first output line is read, signals are sent to it, and it is waited for.
// A child still running when the object goes is killed.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace quarvel::testing {

class ChildProcess {
 public:
  // Starts `argv` with the test's environment changed by `env` (an empty
  // value removes the variable); standard error goes to `errPath`.
  ChildProcess(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
               const std::string& errPath);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  // The next line of standard output; "" when the output ended or `timeout` passed.
  std::string ReadLine(std::chrono::milliseconds timeout);
  void Signal(int sig);
  // The exit code once the child has ended within `timeout`; -1 when it
  // did not end in time (it is then killed), -2 when a signal ended it.
  int Wait(std::chrono::milliseconds timeout);

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  std::string buffered_;
};

}  // namespace quarvel::testing
