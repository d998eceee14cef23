/*
 * Vets links against a short list of schemes and starts a desktop program for those that pass.
 * openLink and spawnOpener both ask linkRefusal first, so a link that reaches spawnOpener by
 * another way is still checked. spawnOpener then collects helpers that have ended, prepares the
 * child's files and signals, spawns the program and remembers its pid. That pid list is one static
 * vector used without a lock, so calls must not overlap.
 */
#include "platform/os/open_link.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"

extern char** environ;

namespace hp::os {
namespace {

constexpr std::size_t kMaxLinkLength = 4096;  // far above any real store or web address
constexpr std::array<std::string_view, 4> kSchemes = {"http", "https", "market", "itms-apps"};

bool spaceOrControl(unsigned char c) { return c <= 0x20 || c == 0x7f; }

std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return out;
}

// Openers started earlier that have ended: collected without waiting, so none lingers as a zombie.
std::vector<pid_t>& children() {
  static std::vector<pid_t> pids;
  return pids;
}
void reapEndedChildren() {
  auto& pids = children();
  // waitpid gives 0 while the child still runs, its pid once it has ended and -1 when it cannot be
  // waited for. The last two both leave the list, so a collected pid is not waited on again after
  // the system may have reused it.
  std::erase_if(pids, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

// What the child inherits: no stdin, no stdout, default signal handling, an empty signal mask and
// a session of its own.
struct SpawnSetup {
  posix_spawn_file_actions_t files;
  posix_spawnattr_t attr;
  SpawnSetup() {
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_init(&attr);
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setsigmask(&attr, &none);
    // The two signal sets filled in above take effect only through these flags, and SETSID is what
    // gives the child its own session.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSID);
  }
  ~SpawnSetup() {
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&files);
  }
};

}  // namespace

std::string linkRefusal(std::string_view url) {
  if (url.empty()) return "the link is empty";
  if (url.size() > kMaxLinkLength) return "longer than " + std::to_string(kMaxLinkLength) + " characters";
  if (std::any_of(url.begin(), url.end(), [](char c) { return spaceOrControl(static_cast<unsigned char>(c)); }))
    return "contains a space or a control character";
  auto colon = url.find(':');
  if (colon == std::string_view::npos) return "no scheme (only http, https, market and itms-apps links open)";
  // Compared in lower case, so a link starting with HTTPS passes too; the link itself is handed on
  // as written.
  std::string scheme = lower(url.substr(0, colon));
  if (std::find(kSchemes.begin(), kSchemes.end(), scheme) == kSchemes.end())
    return "scheme \"" + outsideText(scheme) +
           "\" is not allowed (only http, https, market and itms-apps links open)";
  // substr stops at the end of the text, so a link cut off right after the colon gives just ":"
  // here and is refused.
  if (url.substr(colon, 3) != "://") return "expected \"" + scheme + "://\" after the scheme";
  if (url.size() == colon + 3) return "nothing after \"" + scheme + "://\"";
  return "";
}

bool openLink(Engine& engine, const std::string& url) {
  if (auto why = linkRefusal(url); !why.empty()) {
    log::warning("Refused to open link \"" + outsideText(url) + "\": " + why);
    return false;
  }
  return engine.openURL(url);
}

bool spawnOpener(const std::string& url, const std::string& program) {
  if (auto why = linkRefusal(url); !why.empty()) {
    log::warning("Refused to open link \"" + outsideText(url) + "\": " + why);
    return false;
  }
  reapEndedChildren();
  SpawnSetup setup;
  std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>(url.c_str()), nullptr};
  pid_t pid = 0;
  // The error number is the return value and errno need not be set, so the warning below uses rc.
  int rc = posix_spawnp(&pid, program.c_str(), &setup.files, &setup.attr, argv.data(), environ);
  if (rc != 0) {
    log::warning("Could not start " + program + " to open \"" + outsideText(url) + "\": " + std::strerror(rc));
    return false;
  }
  children().push_back(pid);
  log::info("Opening link: " + outsideText(url));
  return true;
}

}  // namespace hp::os
