/*
 * Runs a program to its end with piped stdin, stdout and stderr, and gathers both outputs, the
 * exit code or signal, and whether the time ran out. runGame goes through withLoopbackDate, which
 * points the date source at a closed loopback port unless the caller names one, and then through
 * runProcess. childProcesses stands apart: it reads /proc for the direct children of the calling
 * process.
 */
#include "tests/support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "tests/support/loopback_server.h"

extern char** environ;

namespace hp::test {
namespace {

std::vector<std::string> mergedEnvironment(const std::vector<std::string>& extra) {
  // Keyed by name, so an extra entry replaces the inherited one: A=1 here and A=2 in extra leave
  // only A=2.
  std::map<std::string, std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string kv = *e;
    env[kv.substr(0, kv.find('='))] = kv;
  }
  for (auto& kv : extra) env[kv.substr(0, kv.find('='))] = kv;
  std::vector<std::string> out;
  for (auto& [k, kv] : env) out.push_back(kv);
  return out;
}

// The pointers reach into v, so v must outlive them unchanged; the closing null ends argv and
// envp.
std::vector<char*> cstrings(std::vector<std::string>& v) {
  std::vector<char*> out;
  for (auto& s : v) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace

ProcessResult runProcess(const std::string& program, const std::vector<std::string>& args, const ProcessOptions& opt) {
  int in[2], out[2], err[2];
  // Close-on-exec keeps the parent's ends out of the child, which would otherwise hold its own
  // stdin open; the adddup2 copies lack the flag and survive.
  if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC)) return {};
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, in[0], 0);
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  posix_spawn_file_actions_adddup2(&fa, err[1], 2);
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());
  auto envs = mergedEnvironment(opt.env);
  auto cargv = cstrings(argv);
  auto cenv = cstrings(envs);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, program.c_str(), &fa, nullptr, cargv.data(), cenv.data());
  posix_spawn_file_actions_destroy(&fa);
  // The parent has to let go of the child's ends, or the reads below would never see end of file.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  ProcessResult r;
  if (rc != 0) {
    r.err = std::string("spawn failed: ") + std::strerror(rc);
    close(in[1]), close(out[0]), close(err[0]);
    return r;
  }
  if (!opt.input.empty() && write(in[1], opt.input.data(), opt.input.size()) < 0) r.err = "stdin write failed\n";
  close(in[1]);
  auto deadline = std::chrono::steady_clock::now() + opt.timeout;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[2] = {&r.out, &r.err};
  int open = 2;
  while (open > 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      r.timedOut = true;
      kill(pid, SIGKILL);
      break;
    }
    // A timeout or an interrupted poll goes back to the deadline check.
    if (poll(fds, 2, int(left.count())) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      // POLLHUP is read as well, so output left in the pipe is drained before read gives 0. The fd
      // of -1 is then ignored by poll.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      char buf[4096];
      ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        sinks[i]->append(buf, size_t(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  for (auto& f : fds)
    if (f.fd >= 0) close(f.fd);
  int status = 0;
  waitpid(pid, &status, 0);
  // A killed process is still reaped above; after a timeout exitCode keeps its default.
  if (WIFEXITED(status) && !r.timedOut) r.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
  return r;
}

std::vector<int> childProcesses() {
  std::vector<int> found;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // "pid (name) state ppid ...": the name may hold anything, so the fields are read after its last ')'.
    auto close = text.rfind(')');
    // A process that ended since the listing leaves the text empty and is passed over.
    if (close == std::string::npos) continue;
    std::istringstream rest(text.substr(close + 1));
    std::string state;
    int parent = 0;
    if (rest >> state >> parent && parent == getpid()) found.push_back(std::stoi(name));
  }
  return found;
}

std::vector<std::string> withLoopbackDate(std::vector<std::string> args) {
  if (std::find(args.begin(), args.end(), "--date-url") == args.end())
    args.insert(args.end(), {"--date-url", LoopbackServer::closedPortUrl()});
  return args;
}

ProcessResult runGame(const std::vector<std::string>& args, const ProcessOptions& opt) {
  return runProcess(gameBinary(), withLoopbackDate(args), opt);
}

}  // namespace hp::test
