/*
 * Plays a replay by starting this same program again as a child and waiting for it. watch writes
 * the bytes to a temporary file, builds the command line, brackets the run with away(true) and
 * away(false), and logs the first line the child printed. It blocks its caller throughout, and the
 * file must outlast the child that reads it.
 */
#include "app/replay_watch.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "engine/core/atomic_write.h"
#include "engine/core/log.h"

extern char** environ;

namespace hp::app {
namespace {

namespace fs = std::filesystem;

// The child's output, and its exit code (-1 when it could not be started or did not exit).
struct ChildRun {
  std::string out;
  int code = -1;
};

ChildRun runChild(const std::vector<std::string>& args) {
  ChildRun run;
  int pipeFds[2];
  // Close-on-exec keeps both pipe ends out of the child; the copy that dup2 puts on descriptor 1
  // does not carry the flag, so its output still arrives.
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
    run.out = std::string("cannot make a pipe: ") + std::strerror(errno);
    return run;
  }
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_adddup2(&files, pipeFds[1], 1);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  int spawned = posix_spawn(&pid, "/proc/self/exe", &files, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  ::close(pipeFds[1]);
  if (spawned != 0) {
    ::close(pipeFds[0]);
    // posix_spawn returns its error number, so that is what is put into words, not errno.
    run.out = std::string("cannot start the playback: ") + std::strerror(spawned);
    return run;
  }
  char buf[4096];
  // Reading ends at 0 bytes, which needs every write end closed, the parent's own included. Once
  // 64 KiB are kept, further output is read and dropped, so the child cannot block on a full pipe.
  for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) != 0;) {
    if (n > 0 && run.out.size() < (64u << 10)) run.out.append(buf, std::size_t(n));
    if (n < 0 && errno != EINTR) break;
  }
  ::close(pipeFds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// A file of its own for the playback to read, gone when the watching is over.
struct ReplayFile {
  fs::path path;
  explicit ReplayFile(const std::string& bytes, std::string& error) {
    std::string pattern = (fs::temp_directory_path() / "hallpass-watch-XXXXXX.hpreplay").string();
    // The 9 is the length of ".hpreplay", the suffix mkstemps leaves alone after the X's.
    int fd = ::mkstemps(pattern.data(), 9);
    if (fd < 0) {
      error = "cannot make a file for the replay in " + fs::temp_directory_path().string() + ": " + std::strerror(errno);
      return;
    }
    ::close(fd);
    path = pattern;
    // An empty path is how the caller learns of a failure, with the reason in error.
    if (!writeAtomically(path, bytes, error)) path.clear();
  }
  ~ReplayFile() {
    std::error_code ec;
    if (!path.empty()) fs::remove(path, ec);
  }
};

std::string firstLine(const std::string& s) { return s.substr(0, s.find('\n')); }

}  // namespace

ReplayWatcher::ReplayWatcher(const Options& opt, std::filesystem::path dataRoot)
    : dataRoot_(std::move(dataRoot)), logLevel_(logLevelName(opt.logLevel)) {}

void ReplayWatcher::watch(const std::string& replayBytes) {
  std::string error;
  ReplayFile file(replayBytes, error);
  if (file.path.empty()) {
    log::warning("replay: " + error + "; it cannot be watched");
    return;
  }
  // The first entry is only the child's argv[0]; the program started is /proc/self/exe.
  std::vector<std::string> args{"hallpass", "--replay", file.path.string(), "--data-root", dataRoot_.string(),
                                "--log-level", logLevel_};
  if (!away) args.push_back("--headless");
  log::info("replay: watching the game");
  if (away) away(true);
  ChildRun run = runChild(args);
  if (away) away(false);
  std::string line = outsideText(firstLine(run.out), 2048);
  // Both 0 and 1 mean the game was played, matching its recording or not; other codes, and -1 for
  // no normal exit, mean it was not.
  if (run.code == 0 || run.code == 1)
    log::info("replay: watched: " + line);
  else
    log::warning("replay: the playback did not play (exit " + std::to_string(run.code) + "): " + line);
}

}  // namespace hp::app
