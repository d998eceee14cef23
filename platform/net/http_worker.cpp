/*
 * Moves each job from queue_ through a FetchSession on the worker thread into answered_, where it
 * waits until deliver() or deliverBy() runs its callback. mutex_ guards both lists and is released
 * during transfers and callbacks.
 */
#include "platform/net/http_worker.h"

#include "platform/net/fetch_helper.h"

namespace hp::net {

namespace {

constexpr std::chrono::milliseconds kKeepHelper{200};

}  // namespace

HttpWorker::HttpWorker(HttpTimeouts timeouts) : timeouts_(timeouts), thread_([this] { run(); }) {}

HttpWorker::~HttpWorker() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock, so run() cannot miss it between testing and waiting. It is also the
    // `cancelled` flag of the transfer under way.
    stopping_ = true;
    queue_.clear();
  }
  wake_.notify_all();
  thread_.join();
}

void HttpWorker::send(HttpRequest request, Done done) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back({std::move(request), std::move(done)});
  }
  wake_.notify_one();
}

// The default time point is the clock's epoch, already past, so this does not wait.
void HttpWorker::deliver() { deliverBy({}); }

bool HttpWorker::deliverBy(std::chrono::steady_clock::time_point deadline) {
  std::vector<std::pair<Done, HttpResponse>> answered;
  {
    std::unique_lock lock(mutex_);
    answeredWake_.wait_until(lock, deadline, [this] { return !answered_.empty(); });
    answered.swap(answered_);
  }
  // The lock is released by now, so a callback may call send() itself.
  for (auto& [done, response] : answered) done(std::move(response));
  return !answered.empty();
}

void HttpWorker::run() {
  FetchSession session;
  std::unique_lock lock(mutex_);
  auto work = [this] { return stopping_ || !queue_.empty(); };
  while (true) {
    // The helper waits a moment for the next request (a screen's reads, the outbox's next item), then ends.
    if (!wake_.wait_for(lock, kKeepHelper, work)) {
      // close() can wait for the helper to exit, and send() must not block on the mutex meanwhile.
      lock.unlock();
      session.close();
      lock.lock();
      wake_.wait(lock, work);
    }
    if (stopping_) return;
    Job job = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    HttpResponse response = session.send(job.request, timeouts_, &stopping_, false);
    lock.lock();
    answered_.emplace_back(std::move(job.done), std::move(response));
    answeredWake_.notify_all();
  }
}

}  // namespace hp::net
