#pragma once
// A child process for the reliability tests: started with its standard
// output on a pipe that the test reads line by line, stopped with SIGKILL at
// a moment the test chooses, and reaped. Standard error is left to the test's
// own (so a child's complaint shows in the test log).

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace sb::reliability {

class ChildProcess {
 public:
  /// Starts `argv[0]` with the arguments `argv` (argv[0] is the program's
  /// path). False with a message in *error when it cannot be started.
  bool Start(const std::vector<std::string>& argv, std::string* error);
  ~ChildProcess();

  /// Waits until a whole line has arrived (true, the line without its
  /// newline in *line) or until `timeout` passes or the output ends (false).
  bool ReadLine(std::chrono::microseconds timeout, std::string* line);
  /// Sends SIGKILL (if the child is still running) and reaps it.
  void Kill();
  /// Waits for the child to end by itself, at most `timeout`; then kills it.
  /// True when it ended by itself.
  bool Wait(std::chrono::microseconds timeout);
  /// Everything the child wrote that was not read as a line yet, up to the
  /// end of its output (call after Kill or Wait), split into lines.
  std::vector<std::string> DrainLines();

  /// How the child ended (valid after Kill or Wait): the exit status, or
  /// nullopt when a signal ended it (then signal() names it).
  std::optional<int> exitStatus() const { return exitStatus_; }
  int signal() const { return signal_; }

 private:
  void Reap(int status);
  /// Reads what is available within `timeout` into buffer_; false at the end
  /// of the output or when nothing came.
  bool Fill(std::chrono::microseconds timeout);

  pid_t pid_ = -1;
  int out_ = -1;
  bool eof_ = false;
  std::string buffer_;
  std::optional<int> exitStatus_;
  int signal_ = 0;
};

/// Sleeps for `us` microseconds.
void SleepMicroseconds(long us);

}  // namespace sb::reliability
