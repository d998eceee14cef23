#pragma once
// What the game asks of a game service, whichever one this run signs in to: the local one that keeps
// everything on this machine, or the online one that players share. Every completion callback comes
// from pump(), never from inside the request, so the game's code runs the same against either.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gameservices/catalog.h"

namespace hp::gameservices {

// The answers a submission gets, in the service's order.
enum class ErrorKind { NotSignedIn, Success, AchievementSubmitFailed, AchievementAlreadySubmitted, ScoreSubmitFailed };
// "NotSignedIn", "Success", ...: the names the game prints.
const char* errorKindName(ErrorKind kind);

enum class Screen { Achievements, Leaderboards };

// A place on a leaderboard that players share.
struct RankedEntry {
  int rank = 0;
  std::string player, name;
  std::int64_t score = 0;
};

class GameService {
 public:
  using SignInDone = std::function<void(bool success)>;
  using SubmitDone = std::function<void(bool success, ErrorKind kind)>;

  explicit GameService(Catalog catalog) : catalog_(std::move(catalog)) {}
  virtual ~GameService() = default;
  GameService(const GameService&) = delete;
  GameService& operator=(const GameService&) = delete;

  // ---- what a game asks of it ----
  virtual bool isSignedIn() const = 0;
  virtual void signIn(SignInDone done) = 0;
  virtual void submitAchievement(std::string_view achievementId, SubmitDone done) = 0;
  // `replay` is the proof of a time: the recording of the game that made it (empty when there is none).
  virtual void submitScore(std::int64_t score, std::string_view leaderboardId, std::string_view replay, SubmitDone done) = 0;
  // Both screens open only for a signed-in player.
  void showAchievements() { show(Screen::Achievements); }
  void showLeaderboards() { show(Screen::Leaderboards); }

  // Call it once a frame: it delivers the answers that have come.
  virtual void pump() = 0;
  // The game is quitting: what it asked for has a short, bounded while to reach the service.
  virtual void quitting() {}

  // Shows a screen; set by whoever draws the service's screens.
  std::function<void(Screen)> presenter;
  // Told when what an open screen shows has changed (answers of the service that came later).
  std::function<void()> changed;

  // ---- what its screens read ----
  const Catalog& catalog() const { return catalog_; }
  // Whether what a screen shows has come yet.
  virtual bool ready(Screen) const { return true; }
  virtual std::optional<std::int64_t> unlockedAt(std::string_view achievementId) const = 0;
  // The player's own best.
  virtual std::optional<ScoreEntry> best(std::string_view leaderboardId) const = 0;
  // A service on this machine only: the player's latest scores, newest first.
  virtual std::vector<ScoreEntry> recent(std::string_view) const { return {}; }
  // A service players share: the leaderboard's top, and the player's own place on it.
  virtual bool shared() const { return false; }
  virtual std::vector<RankedEntry> top(std::string_view) const { return {}; }
  virtual std::optional<RankedEntry> mine(std::string_view) const { return std::nullopt; }

 protected:
  // Asks for what `screen` shows, before it opens.
  virtual void fetch(Screen) {}
  // Queues a callback for the pump after the next one, so it never comes in the frame of its request.
  void answer(std::function<void()> callback) { answers_.push_back(std::move(callback)); }
  void deliverAnswers();
  const Leaderboard* findLeaderboard(std::string_view id) const;
  bool knowsAchievement(std::string_view id) const;

 private:
  void show(Screen screen);

  Catalog catalog_;
  std::vector<std::function<void()>> answers_;  // requested since the last pump
  std::vector<std::function<void()>> due_;      // answered at the next pump
};

}  // namespace hp::gameservices
