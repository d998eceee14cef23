// The helper process that makes each transfer: what crosses to it and back (any byte, big headers),
// and every way it can fail or be stopped coming back as one line of error, promptly, with the
// helper reaped.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "platform/net/fetch_helper.h"
#include "platform/net/fetch_wire.h"
#include "tests/support/loopback_server.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using hp::net::HttpRequest;
using hp::net::HttpResponse;
using hp::net::HttpTimeouts;
using Clock = std::chrono::steady_clock;

// Failures must come back; this bound only says "it did not hang" (or wait out a 5 s timeout).
constexpr auto kPrompt = std::chrono::seconds(2);

fs::path realHelper() {
  for (const auto& place : hp::net::fetchHelperPlaces())
    if (fs::exists(place)) return place;
  return {};
}

// Waits until `server` has a request, for at most 10 s.
bool requestArrives(const hp::test::LoopbackServer& server) {
  for (auto end = Clock::now() + std::chrono::seconds(10); Clock::now() < end;) {
    if (server.requestCount() > 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

TEST(FetchHelper, ABrokenHelperGivesOneLineOfErrorPromptlyAndIsReaped) {
  hp::test::TempDir dir;
  struct Case {
    const char* what;
    const char* script;  // empty: no file at all
    const char* error;
  };
  const Case cases[] = {
      {"missing", nullptr, "no HTTP client (cannot start "},
      {"not a program", "", "no HTTP client (cannot start "},
      {"exits before reading", "#!/bin/sh\nexit 3\n", "the HTTP helper failed (exit code 3)"},
      {"killed", "#!/bin/sh\nkill -9 $$\n", "the HTTP helper was killed (signal 9)"},
      {"garbled answer", "#!/bin/sh\ncat >/dev/null\nprintf '\\017\\0\\0\\0\\0\\0\\0\\0HTTP/1.1 200 OK'\n", "the HTTP helper's answer is garbled"},
      {"no answer", "#!/bin/sh\ncat >/dev/null\n", "the HTTP helper's answer is garbled"},
      {"hangs", "#!/bin/sh\nexec sleep 30\n", "timed out after 550 ms (the HTTP helper was stopped)"},
      {"answers forever", "#!/bin/sh\nexec yes\n", "the HTTP helper's answer is longer than"},
  };
  HttpRequest request{"POST", "http://user:pw@127.0.0.1:9/x", {"X-A: 1"}, std::string(100000, 'b'), 0};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::path helper = dir / c.what;
    if (c.script) {
      std::ofstream(helper) << c.script;
      if (*c.script) fs::permissions(helper, fs::perms::owner_all);
    }
    auto start = Clock::now();
    HttpResponse r = hp::net::fetchThrough(helper, request, {100, 300}, nullptr);
    EXPECT_LT(Clock::now() - start, kPrompt);
    EXPECT_EQ(r.error.rfind("POST http://127.0.0.1:9/x: ", 0), 0u) << r.error;  // no password in it
    EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
    EXPECT_EQ(r.error.find('\n'), std::string::npos) << r.error;
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(hp::test::childProcesses(), std::vector<int>{});
  }
}

TEST(FetchHelper, AnyBytesAndBigHeadersCrossBothWays) {
  hp::test::LoopbackServer server;
  std::string body;
  for (int i = 0; i < 300000; ++i) body += char(i * 7 % 256);  // NUL and every other byte, 300 KB
  const std::string big(6000, 'v');
  std::string seenBody, seenHeader;
  server.setHandler([&](const httplib::Request& req, httplib::Response& res) {
    seenBody = req.body;
    seenHeader = req.get_header_value("X-Big");
    res.set_header("X-Echo", std::string(60000, 'e'));
    for (int i = 0; i < 100; ++i) res.set_header("X-" + std::to_string(i), std::to_string(i));
    res.set_content(req.body, "application/octet-stream");
  });
  HttpResponse r = hp::net::httpSend({"POST", server.url(), {"Content-Type: application/octet-stream", "X-Big: " + big}, body, body.size()}, {1000, 5000});
  ASSERT_TRUE(r.ok()) << r.status << " " << r.error;
  EXPECT_TRUE(seenBody == body) << "the request's body changed on the way: " << seenBody.size() << " bytes";
  EXPECT_EQ(seenHeader, big);
  EXPECT_TRUE(r.body == body) << "the answer's body changed on the way: " << r.body.size() << " bytes";
  ASSERT_NE(r.header("x-echo"), nullptr);
  EXPECT_EQ(*r.header("x-echo"), std::string(60000, 'e'));
  ASSERT_NE(r.header("X-99"), nullptr);
  EXPECT_EQ(*r.header("X-99"), "99");
}

// The helper the game really runs, killed in the middle of a transfer, and stopped from this side by
// a cancel and by endTransfers().
TEST(FetchHelper, AHelperEndedMidTransferGivesAnErrorAtOnce) {
  enum Stop { kKillTheHelper, kCancel, kEndTransfers };
  for (Stop stop : {kKillTheHelper, kCancel, kEndTransfers}) {
    SCOPED_TRACE(stop);
    hp::test::LoopbackServer server;
    server.neverAnswer();
    std::atomic<bool> cancelled{false};
    HttpResponse r;
    auto start = Clock::now();
    std::thread caller([&] { r = hp::net::httpSend({"GET", server.url(), {}, {}, 0}, {5000, 5000}, &cancelled); });
    ASSERT_TRUE(requestArrives(server));
    if (stop == kKillTheHelper) {
      for (int pid : hp::test::childProcesses()) kill(pid, SIGKILL);
    } else if (stop == kCancel) {
      cancelled = true;
    } else {
      hp::net::endTransfers();
      EXPECT_EQ(hp::test::childProcesses(), std::vector<int>{}) << "endTransfers() returned before the helper was reaped";
    }
    caller.join();
    EXPECT_LT(Clock::now() - start, kPrompt);
    const char* expected[] = {"the HTTP helper was killed (signal 9)", "cancelled", "the HTTP helper was killed (signal 9)"};
    EXPECT_EQ(r.error, "GET " + server.url() + ": " + expected[stop]);
    EXPECT_EQ(hp::test::childProcesses(), std::vector<int>{});
  }
}

TEST(FetchWire, OnlyAWholeMessageIsRead) {
  const std::string request = hp::net::wire::packRequest({"PUT", "http://h/", {"A: 1", "B:"}, std::string("\0x", 2), 7}, {11, 22});
  auto back = hp::net::wire::unpackRequest(request);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->first.method, "PUT");
  EXPECT_EQ(back->first.headers, (std::vector<std::string>{"A: 1", "B:"}));
  EXPECT_EQ(back->first.body, std::string("\0x", 2));
  EXPECT_EQ(back->first.keepBody, 7u);
  EXPECT_EQ(back->second.connectMs, 11);
  EXPECT_EQ(back->second.totalMs, 22);
  for (std::size_t cut = 0; cut < request.size(); ++cut)
    EXPECT_FALSE(hp::net::wire::unpackRequest(request.substr(0, cut))) << "cut after " << cut << " bytes";
  EXPECT_FALSE(hp::net::wire::unpackRequest(request + "x"));
  std::string huge = request;
  huge[7] = '\x7f';  // a count no message could hold
  EXPECT_FALSE(hp::net::wire::unpackRequest(huge));

  HttpResponse answer;
  answer.status = 204;
  answer.headers = {{"Date", "d"}};
  const std::string packed = hp::net::wire::packResponse(answer);
  ASSERT_TRUE(hp::net::wire::unpackResponse(packed));
  EXPECT_EQ(*hp::net::wire::unpackResponse(packed)->header("date"), "d");
  EXPECT_FALSE(hp::net::wire::unpackResponse(packed.substr(0, packed.size() - 1)));
}

TEST(FetchWire, TheHelperRefusesAGarbledRequest) {
  ASSERT_FALSE(realHelper().empty());
  hp::test::ProcessOptions garbled;
  garbled.input = "GET http://127.0.0.1:9/ HTTP/1.1\r\n\r\n";
  auto r = hp::test::runProcess(realHelper(), {}, garbled);
  EXPECT_EQ(r.exitCode, 2) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "hallpass-fetch: the request on stdin is garbled\n");
}

}  // namespace
