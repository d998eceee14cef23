/*
 * Answers sign-ins and submissions from a store on this machine. A submission is judged and stored
 * during the call and only its answer is queued, while a first sign-in does its work inside the
 * queued callback. signedIn_ is true only when there is a store, so the submit methods use store_
 * without a check once they have tested it.
 */
#include "platform/gameservices/local_service.h"

#include <chrono>
#include <utility>

#include "engine/core/log.h"

namespace hp::gameservices {

namespace {

std::int64_t nowSeconds() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

LocalService::LocalService(Catalog catalog, Options options)
    : GameService(std::move(catalog)), options_(std::move(options)) {
  auto opened = ServiceStore::open(options_.file);
  store_ = std::move(opened.store);
  if (!store_) log::error(opened.error + "; nobody can sign in to the game services this run");
  // The store is tested first because it may be null. A failing service still restores the
  // sign-in; only its submissions are refused.
  signedIn_ = store_ && options_.availability != Availability::Offline && store_->signedInBefore();
}

LocalService::~LocalService() = default;

void LocalService::signIn(SignInDone done) {
  if (signedIn_) {
    answer([done = std::move(done)] { done(true); });
    return;
  }
  // signedIn_ changes when this callback runs, not at the request, so a score submitted right
  // after signIn is still answered NotSignedIn.
  answer([this, done = std::move(done)] {
    std::string error;
    if (options_.availability == Availability::Offline) {
      log::warning("game services: sign-in failed: the service is offline");
    } else if (!store_) {
      log::warning("game services: sign-in failed: the service's file could not be opened");
    } else if (!store_->rememberSignIn(nowSeconds(), error)) {
      log::warning("game services: sign-in failed: " + error);
    } else {
      signedIn_ = true;
    }
    done(signedIn_);
  });
}

void LocalService::submitAchievement(std::string_view achievementId, SubmitDone done) {
  ErrorKind kind = ErrorKind::Success;
  std::string error;
  if (!signedIn_) {
    kind = ErrorKind::NotSignedIn;
  } else if (refuses("achievement \"" + std::string(achievementId) + "\"")) {
    kind = ErrorKind::AchievementSubmitFailed;
  } else if (!knowsAchievement(achievementId)) {
    log::warning("game services: no achievement \"" + std::string(achievementId) + "\" in this game");
    kind = ErrorKind::AchievementSubmitFailed;
  } else if (store_->unlockedAt(achievementId)) {
    kind = ErrorKind::AchievementAlreadySubmitted;
  } else if (!store_->unlock(achievementId, nowSeconds(), error)) {
    log::warning("game services: cannot keep achievement \"" + std::string(achievementId) + "\": " + error);
    kind = ErrorKind::AchievementSubmitFailed;
  }
  // A repeat counts as success, and the kind still tells the game it was not new.
  bool success = kind == ErrorKind::Success || kind == ErrorKind::AchievementAlreadySubmitted;
  answer([done = std::move(done), success, kind] { done(success, kind); });
}

void LocalService::submitScore(std::int64_t score, std::string_view leaderboardId, std::string_view, SubmitDone done) {
  ErrorKind kind = ErrorKind::Success;
  std::string error;
  const Leaderboard* board = findLeaderboard(leaderboardId);
  if (!signedIn_) {
    kind = ErrorKind::NotSignedIn;
  } else if (refuses("a score of leaderboard \"" + std::string(leaderboardId) + "\"")) {
    kind = ErrorKind::ScoreSubmitFailed;
  } else if (!board) {
    log::warning("game services: no leaderboard \"" + std::string(leaderboardId) + "\" in this game");
    kind = ErrorKind::ScoreSubmitFailed;
  } else {
    auto best = this->best(leaderboardId);
    // The first score is the best by default, and a tie does not replace it. Where lower is better
    // and the best is 90, 85 takes its place but another 90 does not. The comparison is made here
    // because the order belongs to the catalog's leaderboard.
    bool isBest = !best || board->beats(score, best->score);
    if (!store_->addScore(leaderboardId, {score, nowSeconds()}, isBest, error)) {
      log::warning("game services: cannot keep a score of leaderboard \"" + std::string(leaderboardId) + "\": " + error);
      kind = ErrorKind::ScoreSubmitFailed;
    }
  }
  answer([done = std::move(done), kind] { done(kind == ErrorKind::Success, kind); });
}

std::optional<std::int64_t> LocalService::unlockedAt(std::string_view achievementId) const {
  return store_ ? store_->unlockedAt(achievementId) : std::nullopt;
}

std::optional<ScoreEntry> LocalService::best(std::string_view leaderboardId) const {
  // No store and no board both end as a null pointer, so the caller sees no best score in either
  // case. Reading does not require a sign-in.
  const ServiceStore::Board* b = store_ ? store_->board(leaderboardId) : nullptr;
  return b ? b->best : std::nullopt;
}

std::vector<ScoreEntry> LocalService::recent(std::string_view leaderboardId) const {
  const ServiceStore::Board* b = store_ ? store_->board(leaderboardId) : nullptr;
  return b ? b->recent : std::vector<ScoreEntry>{};
}

bool LocalService::refuses(const std::string& what) const {
  // Offline needs no case here: nobody is signed in then, and callers test that first.
  if (options_.availability != Availability::Failing) return false;
  log::warning("game services: " + what + " not taken: the service is failing");
  return true;
}

}  // namespace hp::gameservices
