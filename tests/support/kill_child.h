#pragma once
// Crash tests: a child process works and reports progress through a pipe until it is shot with
// SIGKILL at a moment the test chooses; the parent then reads the last progress it reported.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>

namespace hp::test {

template <class T>
struct Killed {
  bool running = false;  // the child was still at work when it was shot
  int exitCode = 0;      // when it was not
  bool reported = false;  // it reported at least once
  T last{};               // the last whole report
};

// Forks a child that runs `work(reportFd)` (writing T values; it must never return), lets it run
// for `after` (counted from its first report when `fromFirstReport`), kills it and reads what it
// reported.
template <class T>
Killed<T> runUntilKilled(const std::function<void(int)>& work, std::chrono::microseconds after, bool fromFirstReport) {
  Killed<T> k;
  int fds[2];
  if (pipe(fds) != 0) return k;
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    work(fds[1]);
    _exit(1);
  }
  close(fds[1]);
  T value{};
  if (fromFirstReport && read(fds[0], &value, sizeof value) == sizeof value) k.reported = true, k.last = value;
  if (!fromFirstReport || k.reported) usleep(useconds_t(after.count()));
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  k.running = WIFSIGNALED(status);
  k.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 0;
  while (read(fds[0], &value, sizeof value) == sizeof value) k.reported = true, k.last = value;
  close(fds[0]);
  return k;
}

}  // namespace hp::test
