#pragma once
// A real HTTP server on 127.0.0.1 for tests of the game's network clients. It listens on an ephemeral
// port from construction to destruction and answers with a canned response, a test's own handler, or
// never at all.
#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace hp::test {

class LoopbackServer {
 public:
  using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;
  using Headers = std::vector<std::pair<std::string, std::string>>;

  // Starts listening; until told otherwise, answers 200 with no headers of its own and an empty body.
  LoopbackServer();
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  // Every request gets this status and these headers (names sent exactly as given).
  void setResponse(int status, Headers headers, std::string body = {});
  void setHandler(Handler handler);
  // Requests are read but never answered: each handler waits until the server stops.
  void neverAnswer();

  // "http://127.0.0.1:<port>/"
  std::string url() const;
  int port() const { return port_; }
  // Requests received so far, answered or not.
  int requestCount() const { return requests_.load(); }

  // Releases waiting handlers and stops listening; safe to call more than once.
  void stop();

  // A loopback URL whose port nothing listens on (it was free a moment ago), for refused connections.
  static std::string closedPortUrl();

 private:
  void handle(const httplib::Request& req, httplib::Response& res);
  void waitForStop();

  httplib::Server server_;
  std::thread thread_;
  std::atomic<bool> listenReturned_{false};
  int port_ = -1;
  std::atomic<int> requests_{0};

  std::mutex mutex_;
  std::condition_variable stopped_;
  bool stopping_ = false;
  Handler handler_;
};

}  // namespace hp::test
