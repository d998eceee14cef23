#pragma once
// The game service a run signs in to unless told of an online one: a service of our own that keeps,
// on this machine, what a game tells it (unlocked achievements, scores) and has the game draw its two
// screens. Like the online one it answers later. What it knows of the game is the catalog it is given.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gameservices/availability.h"
#include "platform/gameservices/catalog.h"
#include "platform/gameservices/game_service.h"
#include "platform/gameservices/service_store.h"

namespace hp::gameservices {

class LocalService final : public GameService {
 public:
  struct Options {
    std::filesystem::path file;  // the service's own file; empty keeps everything in memory
    Availability availability = Availability::Online;
  };

  // Opens the file. A player who signed in on an earlier run is signed in again at once, as online
  // services do; offline, or when the file cannot be opened (one error line), nobody can sign in.
  // Failing, every submission of a signed-in player is answered as failed and nothing is kept.
  LocalService(Catalog catalog, Options options);
  ~LocalService() override;

  bool isSignedIn() const override { return signedIn_; }
  void signIn(SignInDone done) override;
  // An achievement unlocks once; later submissions succeed with AchievementAlreadySubmitted.
  void submitAchievement(std::string_view achievementId, SubmitDone done) override;
  // Every score joins the leaderboard's latest ones; one better than the best becomes the best. No
  // replay is kept: nobody else sees these times.
  void submitScore(std::int64_t score, std::string_view leaderboardId, std::string_view replay, SubmitDone done) override;

  // A request is answered at the pump after the one that follows it, so an answer never comes in the
  // frame of its request. Answers keep the order of their requests.
  void pump() override { deliverAnswers(); }

  std::optional<std::int64_t> unlockedAt(std::string_view achievementId) const override;
  std::optional<ScoreEntry> best(std::string_view leaderboardId) const override;
  // Newest first, at most ServiceStore::kRecentScores.
  std::vector<ScoreEntry> recent(std::string_view leaderboardId) const override;

 private:
  // Whether a failing service turns down the submission of `what` (it logs so).
  bool refuses(const std::string& what) const;

  Options options_;
  std::unique_ptr<ServiceStore> store_;  // null when the file could not be opened
  bool signedIn_ = false;
};

}  // namespace hp::gameservices
