/*
 * Runs the game binary on a replay in a child process and turns its exit and first line of output
 * into a verdict. verify writes the replay to a file, runChild starts the child, reads its pipe up
 * to a deadline and reaps it, and judge weighs the result against the claim. Trouble in writing
 * the file or starting the game gives Retry; every other failed check gives Reject.
 */
#include "server/verifier.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

namespace hp::services {
namespace {

constexpr std::size_t kMaxOutput = 64 * 1024;  // [Limit: > one answer line] more is not an answer

using Clock = std::chrono::steady_clock;

// Reads the child's output until it closes it or the time is up; false when the time ran out.
bool readUntil(int fd, Clock::time_point deadline, std::string& out) {
  char buf[4096];
  for (;;) {
    // Measured against a fixed deadline, so a child that trickles output gains no extra time.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    int ready = poll(&p, 1, int(std::min<long long>(left, 1000)));
    if (ready < 0 && errno != EINTR) return true;
    if (ready <= 0) continue;
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return true;
    // Output past the cap is still read but dropped, since a full pipe would block the child. The
    // size is checked before appending, so the last chunk may go slightly over.
    if (out.size() < kMaxOutput) out.append(buf, std::size_t(n));
  }
}

std::string line(const nlohmann::json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : "";
}

}  // namespace

ChildRun runChild(const std::string& program, const std::vector<std::string>& args, std::chrono::milliseconds limit) {
  ChildRun run;
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargv;
  // Built before the fork, because allocating in the child of a threaded process could deadlock.
  // The pointers lead into argv, which must not change from here on.
  for (auto& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  int out[2];
  // Close-on-exec keeps this pipe out of other children started meanwhile; a copy of the write end
  // there would hold back the end of output. The dup2 copy on descriptor 1 does survive exec.
  if (pipe2(out, O_CLOEXEC) != 0) return run;
  const pid_t parent = getpid();
  pid_t pid = fork();
  if (pid < 0) {
    close(out[0]), close(out[1]);
    return run;
  }
  if (pid == 0) {
    // Only calls that are safe between fork and exec in a threaded process.
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the service died before prctl took effect, no death signal would come; a changed parent
    // id reveals that.
    if (getppid() != parent) _exit(127);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0), dup2(out[1], 1), dup2(null, 2);
    execv(program.c_str(), cargv.data());
    _exit(127);
  }
  // The parent's own write end must go, or the read would never see the end of output.
  close(out[1]);
  run.started = true;
  run.timedOut = !readUntil(out[0], Clock::now() + limit, run.out);
  close(out[0]);
  // The negative pid reaches the whole group made by setpgid; the second kill covers a child that
  // has not made its group yet.
  if (run.timedOut) kill(-pid, SIGKILL), kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
  // An exec that failed is a program that could not be run, not an answer.
  if (run.exitCode == 127 && run.out.empty()) run.started = false;
  return run;
}

// Rounds down: 83.9 seconds score 83.
std::int64_t scoreOfTime(double hudSeconds) { return std::int64_t(std::floor(hudSeconds)); }

Verdict judge(const ChildRun& run, const Claim& claim, std::chrono::milliseconds limit) {
  using O = Verdict::Outcome;
  if (!run.started) return {O::Retry, "the game binary could not be run"};
  if (run.timedOut)
    return {O::Reject, "the replay took longer than " + std::to_string(limit.count() / 1000) + " s to verify"};
  if (run.signal) return {O::Reject, "the game stopped on signal " + std::to_string(run.signal) + " re-running the replay"};
  // Only the first line counts. With exceptions off, broken JSON gives a value that is not an
  // object.
  auto j = nlohmann::json::parse(run.out.substr(0, run.out.find('\n')), nullptr, false);
  if (!j.is_object()) return {O::Reject, "the game's answer on the replay could not be read"};
  if (run.exitCode == 2) {
    std::string why = line(j, "error");
    return {O::Reject, "the replay was refused: " + (why.empty() ? std::string("damaged or of another build") : why)};
  }
  if (run.exitCode == 1 || j.value("match", false) != true || run.exitCode != 0)
    return {O::Reject, "the replay does not reach the result it recorded"};
  const std::string build = line(j, "build");
  // An empty claimed build skips this check.
  if (!claim.build.empty() && build != claim.build)
    return {O::Reject, "the replay is of build " + build + ", this service verifies build " + claim.build};
  const std::string difficulty = line(j, "difficulty");
  if (difficulty != claim.difficulty)
    return {O::Reject, "the replay is of a game on " + (difficulty.empty() ? "an unknown difficulty" : difficulty) +
                           ", this board is for " + claim.difficulty};
  const auto recorded = j.value("recorded", nlohmann::json::object());
  if (!recorded.is_object() || recorded.value("win", false) != true)
    return {O::Reject, "the replay's game was not won: only a win has a time"};
  auto seconds = recorded.find("hud_seconds");
  if (seconds == recorded.end() || !seconds->is_number() || !std::isfinite(seconds->get<double>()))
    return {O::Reject, "the replay's answer has no time"};
  const double hud = seconds->get<double>();
  // Bounded before the conversion to an integer, which is undefined for a double out of range.
  if (hud < 0 || hud > 1e15) return {O::Reject, "the replay's time is out of range"};
  if (scoreOfTime(hud) != claim.score)
    return {O::Reject, "the score " + std::to_string(claim.score) + " is not the replay's time (" +
                           std::to_string(scoreOfTime(hud)) + ")"};
  return {O::Accept, ""};
}

std::string Verifier::buildId() const {
  auto run = runChild(game_, {"--build-id"}, std::chrono::seconds(10));
  if (run.exitCode != 0 || run.timedOut) return "";
  std::string id = run.out.substr(0, run.out.find('\n'));
  return id.size() <= 100 ? id : "";
}

Verdict Verifier::verify(const std::string& name, const std::string& replay, const Claim& claim) const {
  const auto file = workDir_ / (name + ".replay");
  {
    std::ofstream f(file, std::ios::binary | std::ios::trunc);
    f.write(replay.data(), std::streamsize(replay.size()));
    // Flushed here and closed at the end of the block, so the game finds the whole replay.
    // Verifications running at once need different names, as the file is overwritten.
    if (!f.flush()) return {Verdict::Outcome::Retry, "cannot write the replay to " + file.string()};
  }
  auto run = runChild(game_, {"--verify-replay", file.string(), "--data-root", dataRoot_.string()}, limit_);
  std::error_code ec;
  // With an error code, a failed removal does not throw and lose the verdict.
  std::filesystem::remove(file, ec);
  return judge(run, claim, limit_);
}

}  // namespace hp::services
