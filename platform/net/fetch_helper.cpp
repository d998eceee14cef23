#include "platform/net/fetch_helper.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern "C" {  // this glibc's header declares them without C linkage
#include <sys/pidfd.h>
}

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <mutex>
#include <string_view>

#include "engine/core/log.h"
#include "platform/net/fetch_wire.h"

extern char** environ;

namespace hp::net {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// curl's own timeouts normally end a transfer first, with their own words; this much later the helper
// is killed. A helper that has answered gets as long again to exit.
constexpr std::chrono::milliseconds kWaitBeyondTimeout{250};
// How often a wait looks at `cancelled`.
constexpr std::chrono::milliseconds kTick{10};
// Room in an answer beyond the body asked for: its status, error and headers (curl takes at most
// 300 KB of headers).
constexpr std::size_t kAnswerRoom = std::size_t(1) << 20;

int waitMs(Clock::duration left) {
  return int(std::clamp(std::chrono::ceil<std::chrono::milliseconds>(left), std::chrono::milliseconds(0), kTick).count());
}

// Starts the helper with the other end of a socket pair as its stdin and stdout (a socket, so the
// request is sent with MSG_NOSIGNAL: a helper that dies early cannot take the game with SIGPIPE). It
// gets no other descriptor of this process, no argument but its own name, and default signals.
int spawnHelper(const fs::path& path, HelperProcess& h) {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return errno;
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_adddup2(&files, ends[1], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&files, ends[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclosefrom_np(&files, STDERR_FILENO + 1);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, pipe;
  sigemptyset(&none);
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &pipe);  // a helper whose game has gone dies writing its answer
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
  pid_t pid = -1;
  int rc = posix_spawn(&pid, path.c_str(), &files, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&files);
  close(ends[1]);
  if (rc == 0 && (h.pidfd = pidfd_open(pid, 0)) < 0) {
    rc = errno;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  h.pid = rc == 0 ? pid : -1;
  if (rc != 0) {
    close(ends[0]);
    return rc;
  }
  h.socket = ends[0];
  return 0;
}

// The helpers running, so endTransfers() can stop them.
class Running {
 public:
  // Started under the lock, so endTransfers() never misses one that is starting.
  int start(const fs::path& path, HelperProcess& h) {
    std::lock_guard lock(mutex_);
    int rc = spawnHelper(path, h);
    if (rc == 0) pidfds_.push_back(h.pidfd);
    return rc;
  }

  void reaped(int pidfd) {
    std::lock_guard lock(mutex_);
    std::erase(pidfds_, pidfd);
    none_.notify_all();
  }

  // Their callers see them end at once and reap them; a caller stuck elsewhere is not waited for long.
  void killAll() {
    std::unique_lock lock(mutex_);
    for (int pidfd : pidfds_) pidfd_send_signal(pidfd, SIGKILL, nullptr, 0);
    none_.wait_for(lock, std::chrono::seconds(2), [this] { return pidfds_.empty(); });
  }

 private:
  std::mutex mutex_;
  std::condition_variable none_;
  std::vector<int> pidfds_;
};

struct KillAtExit {
  Running& running;
  ~KillAtExit() { running.killAll(); }
};

Running& running() {
  static auto* r = new Running;  // never destroyed: a caller on another thread may still be ending at exit
  static KillAtExit end{*r};
  return *r;
}

enum class End { Answered, Closed, TimedOut, Cancelled, TooLong };

// Sends the request and reads its answer, in one loop, so neither side waits on the other however big
// the request or the answer. `last` closes the request side once it is sent.
End exchange(int socket, std::string_view request, bool last, std::size_t maxAnswer, Clock::time_point deadline,
             const std::atomic<bool>* cancelled, std::string& answer) {
  bool sending = true;
  while (true) {
    if (cancelled && cancelled->load()) return End::Cancelled;
    auto left = deadline - Clock::now();
    if (left <= Clock::duration::zero()) return End::TimedOut;
    pollfd p{socket, short(POLLIN | (sending ? POLLOUT : 0)), 0};
    if (poll(&p, 1, waitMs(left)) <= 0) continue;
    if (sending && (p.revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t n = send(socket, request.data(), request.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) request.remove_prefix(std::size_t(n));
      // A helper that stops reading early has its say in its answer and its exit status.
      if (request.empty() || (n < 0 && errno != EAGAIN && errno != EINTR)) {
        sending = false;
        if (last) shutdown(socket, SHUT_WR);
      }
    }
    if (p.revents & (POLLIN | POLLERR | POLLHUP)) {
      char buf[65536];
      ssize_t n = recv(socket, buf, sizeof buf, MSG_DONTWAIT);
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return End::Closed;
      if (n > 0) answer.append(buf, std::size_t(n));
      auto size = wire::frameSize(answer);
      if (size && *size > maxAnswer) return End::TooLong;
      if (size && answer.size() - 8 >= *size) return End::Answered;  // anything after it garbles it
    }
  }
}

bool endsBy(int pidfd, Clock::time_point deadline) {
  pollfd p{pidfd, POLLIN, 0};
  for (auto left = deadline - Clock::now(); left > Clock::duration::zero(); left = deadline - Clock::now())
    if (poll(&p, 1, waitMs(left)) > 0) return true;
  return false;
}

// Kills the helper unless it ends by `deadline` by itself, reaps it and gives its wait status.
int reap(HelperProcess& h, bool kill, Clock::time_point deadline) {
  if (kill || !endsBy(h.pidfd, deadline)) pidfd_send_signal(h.pidfd, SIGKILL, nullptr, 0);
  int status = 0;
  while (waitpid(h.pid, &status, 0) < 0 && errno == EINTR) {
  }
  running().reaped(h.pidfd);
  close(h.pidfd);
  close(h.socket);
  h = {};
  return status;
}

std::size_t maxAnswer(std::size_t keepBody) {
  return keepBody > std::numeric_limits<std::size_t>::max() - kAnswerRoom ? keepBody : keepBody + kAnswerRoom;
}

}  // namespace

const std::vector<fs::path>& fetchHelperPlaces() {
  static const std::vector<fs::path> places = [] {
    std::error_code ec;
    fs::path dir = fs::canonical("/proc/self/exe", ec).parent_path();
    std::vector<fs::path> p{dir / HP_FETCH_HELPER, (dir / ".." / HP_HELPER_DIR / HP_FETCH_HELPER).lexically_normal()};
    const fs::path tree = fs::weakly_canonical(HP_BUILD_DIR, ec);
    const fs::path inside = dir.lexically_relative(tree);
    if (!inside.empty() && inside != "." && *inside.begin() != "..") p.push_back(tree / HP_FETCH_HELPER);
    return p;
  }();
  return places;
}

FetchSession::FetchSession() {
  const auto& places = fetchHelperPlaces();
  std::string looked;
  for (const auto& place : places) {
    std::error_code ec;
    if (fs::exists(place, ec)) {
      path_ = place;
      return;
    }
    looked += (looked.empty() ? "" : &place == &places.back() ? " or " : ", ") + place.string();
  }
  missing_ = "no HTTP client (no helper at " + outsideText(looked, 600) + ")";
}

FetchSession::FetchSession(fs::path helper) : path_(std::move(helper)) {}

HttpResponse FetchSession::send(const HttpRequest& request, const HttpTimeouts& t, const std::atomic<bool>* cancelled,
                                bool last) {
  const std::string what = request.method + " " + loggableUrl(request.url) + ": ";
  auto failed = [&](const std::string& why) {
    HttpResponse r;
    r.error = what + why;
    return r;
  };
  if (!missing_.empty()) return failed(missing_);
  const auto bound = std::chrono::milliseconds(t.totalMs) + kWaitBeyondTimeout;
  const auto deadline = Clock::now() + bound;
  if (helper_.pid < 0) {
    if (int rc = running().start(path_, helper_))
      return failed("no HTTP client (cannot start " + outsideText(path_.string()) + ": " + std::strerror(rc) + ")");
  }
  std::string answer;
  const std::size_t most = maxAnswer(request.keepBody);
  End end = exchange(helper_.socket, wire::framed(wire::packRequest(request, t)), last, most, deadline, cancelled, answer);
  int status = 0;
  if (end != End::Answered || last)
    status = reap(helper_, end != End::Answered && end != End::Closed, std::max(deadline, Clock::now() + kWaitBeyondTimeout));
  switch (end) {
    case End::Cancelled: return failed("cancelled");
    case End::TimedOut: return failed("timed out after " + std::to_string(bound.count()) + " ms (the HTTP helper was stopped)");
    case End::TooLong: return failed("the HTTP helper's answer is longer than " + std::to_string(most) + " bytes");
    case End::Closed:
      if (WIFSIGNALED(status)) return failed("the HTTP helper was killed (signal " + std::to_string(WTERMSIG(status)) + ")");
      if (WEXITSTATUS(status) != 0) return failed("the HTTP helper failed (exit code " + std::to_string(WEXITSTATUS(status)) + ")");
      return failed("the HTTP helper's answer is garbled");
    case End::Answered: break;
  }
  auto response = wire::unpackResponse(std::string_view(answer).substr(8));
  if (!response) {
    if (helper_.pid >= 0) reap(helper_, true, Clock::now());
    return failed("the HTTP helper's answer is garbled");
  }
  if (!response->error.empty()) response->error = what + outsideText(response->error);
  return std::move(*response);
}

// The helper reads the end of its stdin between two requests and exits by itself.
void FetchSession::close() {
  if (helper_.pid < 0) return;
  shutdown(helper_.socket, SHUT_WR);
  reap(helper_, false, Clock::now() + kWaitBeyondTimeout);
}

HttpResponse fetchThrough(const fs::path& helper, const HttpRequest& request, const HttpTimeouts& t,
                          const std::atomic<bool>* cancelled) {
  return FetchSession(helper).send(request, t, cancelled, true);
}

void endTransfers() { running().killAll(); }

}  // namespace hp::net
