#pragma once
// The game service this build signs in to: a service of our own that keeps, on this machine, what a
// game tells it (unlocked achievements, scores) and has the game draw its two screens. Like an online
// one it answers later: every completion callback comes from pump(), never from inside the request,
// so the game's code runs the same against either. What it knows of the game is the catalog it is
// given.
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
#include "platform/gameservices/service_store.h"

namespace hp::gameservices {

// The answers a submission gets, in the service's order.
enum class ErrorKind { NotSignedIn, Success, AchievementSubmitFailed, AchievementAlreadySubmitted, ScoreSubmitFailed };
// "NotSignedIn", "Success", ...: the names the game prints.
const char* errorKindName(ErrorKind kind);

enum class Screen { Achievements, Leaderboards };

class LocalService {
 public:
  using SignInDone = std::function<void(bool success)>;
  using SubmitDone = std::function<void(bool success, ErrorKind kind)>;

  struct Options {
    std::filesystem::path file;  // the service's own file; empty keeps everything in memory
    Availability availability = Availability::Online;
  };

  // Opens the file. A player who signed in on an earlier run is signed in again at once, as online
  // services do; offline, or when the file cannot be opened (one error line), nobody can sign in.
  // Failing, every submission of a signed-in player is answered as failed and nothing is kept.
  LocalService(Catalog catalog, Options options);
  ~LocalService();

  // ---- what a game asks of it ----
  bool isSignedIn() const { return signedIn_; }
  void signIn(SignInDone done);
  // An achievement unlocks once; later submissions succeed with AchievementAlreadySubmitted.
  void submitAchievement(std::string_view achievementId, SubmitDone done);
  // Every score joins the leaderboard's latest ones; one better than the best becomes the best.
  void submitScore(std::int64_t score, std::string_view leaderboardId, SubmitDone done);
  // Both screens open only for a signed-in player.
  void showAchievements() { show(Screen::Achievements); }
  void showLeaderboards() { show(Screen::Leaderboards); }

  // Call it once a frame. A request is answered at the pump after the one that follows it, so an
  // answer never comes in the frame of its request. Answers keep the order of their requests.
  void pump();

  // Shows a screen; set by whoever draws the service's screens.
  std::function<void(Screen)> presenter;

  // ---- what its screens read ----
  const Catalog& catalog() const { return catalog_; }
  std::optional<std::int64_t> unlockedAt(std::string_view achievementId) const;
  std::optional<ScoreEntry> best(std::string_view leaderboardId) const;
  // Newest first, at most ServiceStore::kRecentScores.
  std::vector<ScoreEntry> recent(std::string_view leaderboardId) const;

 private:
  void show(Screen screen);
  // Whether a failing service turns down the submission of `what` (it logs so).
  bool refuses(const std::string& what) const;
  void answer(std::function<void()> callback) { answers_.push_back(std::move(callback)); }
  const Leaderboard* findLeaderboard(std::string_view id) const;
  bool knowsAchievement(std::string_view id) const;

  Catalog catalog_;
  Options options_;
  std::unique_ptr<ServiceStore> store_;  // null when the file could not be opened
  bool signedIn_ = false;
  std::vector<std::function<void()>> answers_;  // requested since the last pump
  std::vector<std::function<void()>> due_;      // answered at the next pump
};

}  // namespace hp::gameservices
