// Requests on the worker thread: what goes out (method, headers, body), what comes back (the body up
// to its bound), and answers that reach the asking thread only through deliver(), in order.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <set>
#include <thread>

#include "platform/net/http_worker.h"
#include "tests/support/loopback_server.h"
#include "tests/support/process.h"

namespace {

using hp::net::HttpRequest;
using hp::net::HttpResponse;

// Delivers until `count` answers have come, for at most 10 s.
void deliverUntil(hp::net::HttpWorker& worker, const std::vector<HttpResponse>& got, std::size_t count) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (got.size() < count && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    worker.deliver();
  }
}

TEST(HttpWorker, SendsInOrderAndHandsAnswersOverAtDeliver) {
  hp::test::LoopbackServer server;
  std::vector<std::string> seen;
  std::mutex mutex;
  server.setHandler([&](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(mutex);
    seen.push_back(req.method + " " + req.path + " " + req.get_header_value("X-Test") + " " + req.body);
    res.set_content(req.path == "/long" ? std::string(100, 'x') : "answer to " + req.path, "text/plain");
  });
  hp::net::HttpWorker worker({1000, 2000});
  std::vector<HttpResponse> got;
  auto keep = [&](HttpResponse r) { got.push_back(std::move(r)); };
  const std::string base = server.url();
  worker.send({"POST", base + "first", {"X-Test: 1"}, "{\"a\":1}", 64}, keep);
  worker.send({"GET", base + "second", {}, {}, 64}, keep);
  worker.send({"GET", base + "long", {}, {}, 64}, keep);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(got.empty()) << "nothing comes before deliver()";
  deliverUntil(worker, got, 3);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(seen, (std::vector<std::string>{"POST /first 1 {\"a\":1}", "GET /second  ", "GET /long  "}));
  EXPECT_TRUE(got[0].ok()) << got[0].error;
  EXPECT_EQ(got[0].body, "answer to /first");
  EXPECT_EQ(got[1].body, "answer to /second");
  EXPECT_FALSE(got[2].ok());
  EXPECT_NE(got[2].error.find("longer than 64 bytes"), std::string::npos) << got[2].error;
}

// A worker destroyed while its request hangs ends without waiting out the timeout and drops the
// callbacks of what was not sent.
TEST(HttpWorker, EndsWhileARequestHangs) {
  hp::test::LoopbackServer server;
  server.neverAnswer();
  int answered = 0;
  {
    hp::net::HttpWorker worker({5000, 5000});
    for (int i = 0; i < 3; ++i) worker.send({"GET", server.url(), {}, {}, 0}, [&](HttpResponse) { ++answered; });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  EXPECT_EQ(answered, 0);
  EXPECT_EQ(server.requestCount(), 1) << "one at a time";
}

// Requests queued together go through one helper, which has ended once the worker has.
TEST(HttpWorker, RequestsQueuedTogetherShareOneHelper) {
  hp::test::LoopbackServer server;
  std::set<int> helpers;
  std::mutex mutex;
  server.setHandler([&](const httplib::Request&, httplib::Response& res) {
    std::lock_guard lock(mutex);
    for (int pid : hp::test::childProcesses()) helpers.insert(pid);
    res.set_content("ok", "text/plain");
  });
  std::vector<HttpResponse> got;
  {
    hp::net::HttpWorker worker({1000, 2000});
    for (int i = 0; i < 4; ++i) worker.send({"GET", server.url(), {}, {}, 64}, [&](HttpResponse r) { got.push_back(std::move(r)); });
    deliverUntil(worker, got, 4);
  }
  ASSERT_EQ(got.size(), 4u);
  for (const auto& r : got) EXPECT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(helpers.size(), 1u);
  EXPECT_EQ(hp::test::childProcesses(), std::vector<int>{}) << "a helper outlived its worker";
}

}  // namespace
