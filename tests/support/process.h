#pragma once
// Runs the real game binary (or any program) and collects what it printed and how it ended.
#include <chrono>
#include <string>
#include <vector>

namespace hp::test {

struct ProcessResult {
  int exitCode = -1;   // -1 when killed by a signal or timed out
  int signal = 0;
  bool timedOut = false;
  std::string out, err;
};

struct ProcessOptions {
  std::vector<std::string> env;  // "NAME=value" added to (or replacing in) the current environment
  std::string input;             // written to stdin, which is then closed
  std::chrono::milliseconds timeout{60000};
};

ProcessResult runProcess(const std::string& program, const std::vector<std::string>& args,
                         const ProcessOptions& opt = {});

// The processes this one started and has not reaped yet, running or ended (zombies).
std::vector<int> childProcesses();

// The hallpass binary built with this test.
inline std::string gameBinary() { return HP_BINARY; }

// `args` for hallpass with a loopback date source: unless they name one with --date-url, a loopback
// port where nothing listens is added, so no run of the game reaches for the network.
std::vector<std::string> withLoopbackDate(std::vector<std::string> args);

// hallpass with `args`, its date source on the loopback as above.
ProcessResult runGame(const std::vector<std::string>& args, const ProcessOptions& opt = {});

}  // namespace hp::test
