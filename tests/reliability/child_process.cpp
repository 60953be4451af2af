/*
 * Runs a program with its standard output on a pipe and gathers what it writes. Fill alone reads
 * the pipe, into buffer_, from which ReadLine and DrainLines cut whole lines, while Wait calls it
 * so that the child can go on writing. Kill and a successful Wait both end in Reap, which records
 * how the child ended and clears pid_.
 */
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace sb::reliability {

bool ChildProcess::Start(const std::vector<std::string>& argv, std::string* error) {
  int fds[2];
  // Close-on-exec keeps both pipe ends out of the new program; the dup2 copy on standard output
  // loses the flag and stays open.
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    *error = std::string("pipe: ") + std::strerror(errno);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // posix_spawn returns its error number, so the message uses rc and not errno.
  const int rc = ::posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  if (rc != 0) {
    ::close(fds[0]);
    pid_ = -1;
    *error = argv[0] + ": cannot start: " + std::strerror(rc);
    return false;
  }
  out_ = fds[0];
  return true;
}

ChildProcess::~ChildProcess() {
  Kill();
  if (out_ >= 0) ::close(out_);
}

bool ChildProcess::Fill(std::chrono::microseconds timeout) {
  if (eof_ || out_ < 0) return false;
  pollfd p{out_, POLLIN, 0};
  // Rounds up to whole milliseconds: 2500 us gives 3, and 1 us gives 1 where plain division would
  // give 0 and make ReadLine spin.
  const int ms = static_cast<int>((timeout.count() + 999) / 1000);
  const int n = ::poll(&p, 1, ms);
  if (n <= 0) return false;
  char chunk[4096];
  const ssize_t got = ::read(out_, chunk, sizeof chunk);
  if (got <= 0) {
    if (got < 0 && errno == EINTR) return true;
    eof_ = true;
    return false;
  }
  buffer_.append(chunk, static_cast<size_t>(got));
  return true;
}

bool ChildProcess::ReadLine(std::chrono::microseconds timeout, std::string* line) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    const size_t nl = buffer_.find('\n');
    if (nl != std::string::npos) {
      *line = buffer_.substr(0, nl);
      buffer_.erase(0, nl + 1);
      return true;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::microseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    // A quiet Fill alone goes round again to the deadline check; only the end of the output gives
    // up early.
    if (!Fill(left) && eof_) return false;
  }
}

void ChildProcess::Reap(int status) {
  pid_ = -1;
  if (WIFEXITED(status)) {
    exitStatus_ = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    signal_ = WTERMSIG(status);
  }
}

void ChildProcess::Kill() {
  // Needed because kill with -1 would signal every process the caller may signal.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  Reap(status);
}

bool ChildProcess::Wait(std::chrono::microseconds timeout) {
  if (pid_ <= 0) return true;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    const pid_t r = ::waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      Reap(status);
      return true;
    }
    // Keep the pipe from filling while waiting.
    if (!Fill(std::chrono::milliseconds(2)) && eof_) SleepMicroseconds(1000);
  }
  Kill();
  return false;
}

std::vector<std::string> ChildProcess::DrainLines() {
  // Stops at the end of the output, or once five seconds pass with nothing new.
  while (Fill(std::chrono::seconds(5))) {
  }
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t nl; (nl = buffer_.find('\n', start)) != std::string::npos; start = nl + 1) {
    lines.push_back(buffer_.substr(start, nl - start));
  }
  buffer_.erase(0, start);  // a last line cut off by the kill stays unread
  return lines;
}

void SleepMicroseconds(long us) {
  if (us > 0) std::this_thread::sleep_for(std::chrono::microseconds(us));
}

}  // namespace sb::reliability
