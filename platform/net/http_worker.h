#pragma once
// One thread that sends requests one after another, so the thread that asks never waits for the
// network. Answers are handed back on the asking thread by deliver(), in the order of the requests.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/net/http_client.h"

namespace hp::net {

class HttpWorker {
 public:
  using Done = std::function<void(HttpResponse)>;

  explicit HttpWorker(HttpTimeouts timeouts);
  // Aborts the request under way and drops the ones not sent: their callbacks never run.
  ~HttpWorker();
  HttpWorker(const HttpWorker&) = delete;
  HttpWorker& operator=(const HttpWorker&) = delete;

  void send(HttpRequest request, Done done);
  // Runs the callbacks of the requests answered since the last call.
  void deliver();
  // As deliver(), waiting until an answer is there or `deadline` has passed; false when none came.
  bool deliverBy(std::chrono::steady_clock::time_point deadline);

 private:
  struct Job {
    HttpRequest request;
    Done done;
  };
  void run();

  HttpTimeouts timeouts_;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable answeredWake_;
  std::deque<Job> queue_;
  std::vector<std::pair<Done, HttpResponse>> answered_;
  std::thread thread_;  // last: starts once everything it uses is there
};

}  // namespace hp::net
