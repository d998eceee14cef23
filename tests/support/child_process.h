#pragma once
// Work in a forked child: for a second process on the same files, and for a user without root's
// power to read every file (the tests run as root on the build machines).
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

namespace hp::test {

// Runs `body` in a forked child and returns what it returned.
inline std::string inChildProcess(const std::function<std::string()>& body) {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    std::string out = body();
    [[maybe_unused]] auto n = write(fds[1], out.data(), out.size());
    _exit(0);
  }
  close(fds[1]);
  std::string out;
  char buf[256];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, std::size_t(n));
  close(fds[0]);
  waitpid(pid, nullptr, 0);
  return out;
}

// What a child returns when it could not shed root's powers: the caller skips.
inline constexpr const char* kNoPlainUser = "no unprivileged user";

// As inChildProcess, but as an ordinary user: run as root, the child first hands `dir` (and what is
// in it) to user and group 65534 ("nobody") and becomes that user, so that file modes bind it.
inline std::string asPlainUser(const std::filesystem::path& dir, const std::function<std::string()>& body) {
  return inChildProcess([&] {
    if (geteuid() == 0) {
      constexpr uid_t kNobody = 65534;
      std::error_code ec;
      if (chown(dir.c_str(), kNobody, kNobody) != 0) return std::string(kNoPlainUser);
      for (const auto& e : std::filesystem::directory_iterator(dir, ec))
        if (lchown(e.path().c_str(), kNobody, kNobody) != 0) return std::string(kNoPlainUser);
      if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) return std::string(kNoPlainUser);
    }
    return body();
  });
}

}  // namespace hp::test
