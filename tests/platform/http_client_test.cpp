// The HTTP client: the transfer made in a helper process, never with libcurl in this one; and when the
// name lookup hangs, a name server that takes every question and never answers, in a network and
// mount namespace of the test's own (so no real name server is ever asked).
#include <gtest/gtest.h>

#include <dirent.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/net/http_client.h"
#include "tests/support/loopback_server.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace {

bool curlLoaded() {
  void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_NOLOAD);
  if (lib) dlclose(lib);
  return lib != nullptr;
}

// Whether a process this one started has libcurl mapped.
bool aChildMapsCurl() {
  for (int pid : hp::test::childProcesses()) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    for (std::string line; std::getline(maps, line);)
      if (line.find("libcurl.so") != std::string::npos) return true;
  }
  return false;
}

TEST(HttpClient, TheTransferRunsInAHelperAndLibcurlIsNeverOpenedHere) {
  hp::test::LoopbackServer server;
  std::atomic<bool> openHere{true}, openInAChild{false};
  server.setHandler([&](const httplib::Request&, httplib::Response& res) {
    openHere = curlLoaded();
    openInAChild = aChildMapsCurl();
    res.set_content("hello", "text/plain");
  });
  for (int i = 0; i < 2; ++i) {
    hp::net::HttpResponse r = hp::net::httpGet(server.url(), {1000, 2000});
    EXPECT_EQ(r.error, "") << "request " << i;
    EXPECT_EQ(r.status, 200) << "request " << i;
    EXPECT_FALSE(openHere) << "libcurl was opened in the caller's process, request " << i;
    EXPECT_TRUE(openInAChild) << "no process of ours made the transfer, request " << i;
    EXPECT_EQ(hp::test::childProcesses(), std::vector<int>{}) << "the helper was not reaped, request " << i;
  }
  EXPECT_FALSE(curlLoaded());
}

// What the child reports through its exit code.
enum Outcome { kOk = 0, kNoNamespace = 20, kWaitedTooLong = 21, kThreadLeft = 22, kLookupAnswered = 23,
               kSecretInTheError = 24 };

int threadCount() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/task")) {
    while (dirent* e = readdir(d)) n += e->d_name[0] != '.';
    closedir(d);
  }
  return n;
}

// This process alone: loopback only, and /etc/resolv.conf naming a server on it that never answers.
bool hangingNameServer(const std::filesystem::path& dir) {
  if (unshare(CLONE_NEWNET | CLONE_NEWNS) != 0) return false;
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
  auto conf = dir / "resolv.conf";
  std::ofstream(conf) << "nameserver 127.0.0.1\noptions timeout:3 attempts:1\n";
  if (mount(conf.c_str(), "/etc/resolv.conf", nullptr, MS_BIND, nullptr) != 0) return false;
  if (std::system("ip link set lo up") != 0) return false;
  int udp = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(53);
  inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
  return udp >= 0 && bind(udp, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;  // left open, never read
}

int hungLookup(const std::filesystem::path& dir) {
  if (!hangingNameServer(dir)) return kNoNamespace;
  auto start = std::chrono::steady_clock::now();
  auto r = hp::net::httpGet("http://user:s3cret@date.hall-pass.test/?token=t0ken", {300, 800});
  if (r.error.empty()) return kLookupAnswered;
  // The error goes to the log: the URL's password and query stay out of it.
  if (r.error.find("s3cret") != std::string::npos || r.error.find("t0ken") != std::string::npos) return kSecretInTheError;
  // 800 ms and a moment: the caller is back long before the three seconds the resolver waits.
  if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(2000)) return kWaitedTooLong;
  hp::net::endTransfers();  // what the program's exit does
  return threadCount() == 1 && hp::test::childProcesses().empty() ? kOk : kThreadLeft;
}

TEST(HttpClient, AHungNameLookupKeepsTheCallersBoundAndIsJoinedBeforeExit) {
  hp::test::TempDir dir;
  pid_t child = fork();
  if (child == 0) _exit(hungLookup(dir.path()));
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child died of signal " << WTERMSIG(status);
  if (WEXITSTATUS(status) == kNoNamespace) GTEST_SKIP() << "no private network and mount namespace here (needs root)";
  EXPECT_NE(WEXITSTATUS(status), kLookupAnswered) << "the name was resolved: the hanging name server was not asked";
  EXPECT_NE(WEXITSTATUS(status), kWaitedTooLong) << "the caller waited for the name lookup beyond its timeouts";
  EXPECT_NE(WEXITSTATUS(status), kSecretInTheError) << "the error of a hung lookup showed the URL's password or query";
  EXPECT_NE(WEXITSTATUS(status), kThreadLeft) << "a thread or process of the transfer was still there after endTransfers()";
  EXPECT_EQ(WEXITSTATUS(status), kOk);
}

}  // namespace
