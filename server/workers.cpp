/*
 * Runs a fixed set of threads that each loop over claiming a submission from the store, checking
 * its replay and settling it with a verdict. A worker that finds nothing sleeps until a wake, the
 * stop or the next poll. The mutex guards just the two flags, so claims and verifications run in
 * parallel, and the destructor waits for the threads to finish.
 */
#include "server/workers.h"

#include "engine/core/log.h"
#include "server/crypto.h"

namespace hp::services {
namespace {
// Another process's submissions reach this pool only by polling the database.
constexpr std::chrono::milliseconds kPoll{500};
// After a verification that could not run (the game binary missing, the disk full).
constexpr std::chrono::milliseconds kBackOff{3000};
}  // namespace

Workers::Workers(Store& store, const Verifier& verifier, const ServiceCatalog& catalog, std::string build, int count)
    : store_(store), verifier_(verifier), catalog_(catalog), build_(std::move(build)) {
  for (int i = 0; i < count; ++i) threads_.emplace_back([this] { work(); });
}

Workers::~Workers() {
  {
    // Under the mutex, so a worker between testing the flags and falling asleep cannot miss the
    // notification.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& t : threads_) t.join();
}

void Workers::wake() {
  {
    std::lock_guard lock(mutex_);
    // Kept as a flag so that a wake sent while every worker is busy cuts the next rest short.
    woken_ = true;
  }
  wake_.notify_one();
}

bool Workers::rest(std::chrono::milliseconds d) {
  std::unique_lock lock(mutex_);
  wake_.wait_for(lock, d, [&] { return stopping_ || woken_; });
  woken_ = false;
  return !stopping_;
}

void Workers::work() {
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
    }
    bool busy = false;
    try {
      busy = settleNext();
    } catch (const std::exception& e) {
      hp::log::error(std::string("verification: ") + e.what());
      if (!rest(kBackOff)) return;
    }
    // After an exception busy is still false, so an unwoken worker rests 3000 + 500 ms before its
    // next claim.
    if (!busy && !rest(kPoll)) return;
  }
}

bool Workers::settleNext() {
  auto next = store_.claim();
  if (!next) return false;
  const Board* board = catalog_.board(next->leaderboard);
  if (!board || !board->timed()) {
    store_.settle(next->id, board ? board->board : Leaderboard{}, false, "the leaderboard takes no replays");
    return true;
  }
  auto replay = base64Decode(next->replay);  // checked when it came; a row changed since is refused
  if (!replay) {
    store_.settle(next->id, board->board, false, "the stored replay is damaged");
    return true;
  }
  auto verdict = verifier_.verify(next->id, *replay, {board->difficulty, next->score, build_});
  if (verdict.outcome == Verdict::Outcome::Retry) {
    store_.release(next->id);
    hp::log::error("verification of submission " + next->id + " postponed: " + verdict.reason);
    // The result can be ignored: work() checks stopping_ before it claims again.
    rest(kBackOff);
    return true;
  }
  store_.settle(next->id, board->board, verdict.outcome == Verdict::Outcome::Accept, verdict.reason);
  hp::log::info("submission " + next->id + (verdict.outcome == Verdict::Outcome::Accept ? " accepted" : " rejected: " + verdict.reason));
  return true;
}

}  // namespace hp::services
