#pragma once
// The game service players share, reached over HTTP (docs/services.md has its API). Requests go out on
// one worker thread, so no frame waits for the network; answers come back through pump(). What must
// reach it (unlocked achievements, scores) is kept in the settings store until the service has taken
// it, and goes out once it can: each item carries a request id of its own, by which the service knows
// a resend after a lost answer. The player's identity is made at the first sign-in and kept in a file
// of its own (identity.h).
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/prefs.h"
#include "platform/gameservices/game_service.h"
#include "platform/gameservices/identity.h"
#include "platform/net/http_worker.h"

namespace hp::gameservices {

class OnlineService final : public GameService {
 public:
  // Before a sequence number ("GameServices : Outbox 00000001"): an item not yet taken by the service,
  // as JSON {"request","path","body","what"}.
  static constexpr const char* kOutboxPrefix = "GameServices : Outbox ";
  static constexpr std::size_t kTopShown = 3;  // [Limit: 1..100] entries of each leaderboard's top read

  struct Options {
    std::string url;                     // the service's base, "http://host:port"
    std::filesystem::path identityFile;  // empty: the identity lives in memory only
    net::HttpTimeouts timeouts;
    std::chrono::milliseconds firstRetry{1000};  // after an unreachable service; doubles each time
    std::chrono::milliseconds longestRetry{60000};
    // At quit, the outbox goes on for at most this long; what is left waits for the next launch.
    std::chrono::milliseconds quitBound{2000};
  };

  // Reads the identity and the outbox. A player with an identity is signed in at once and the outbox
  // goes out as soon as the service confirms the identity.
  OnlineService(Catalog catalog, Options options, Prefs& store);
  ~OnlineService() override;

  bool isSignedIn() const override { return signedIn_; }
  // The first sign-in makes the identity and succeeds once the service has taken it.
  void signIn(SignInDone done) override;
  // A submission succeeds when the service takes it, or when it cannot be reached and the item waits
  // in the outbox; it fails when the service refuses it (a 4xx answer other than 429).
  void submitAchievement(std::string_view achievementId, SubmitDone done) override;
  void submitScore(std::int64_t score, std::string_view leaderboardId, std::string_view replay, SubmitDone done) override;
  void pump() override;
  // Sends the outbox until it is empty, the service cannot take more, or the quit bound has passed; the
  // request then under way is cancelled, and what the service did not take is kept and said in the log.
  void quitting() override;

  bool ready(Screen screen) const override;
  std::optional<std::int64_t> unlockedAt(std::string_view achievementId) const override;
  std::optional<ScoreEntry> best(std::string_view leaderboardId) const override;
  bool shared() const override { return true; }
  std::vector<RankedEntry> top(std::string_view leaderboardId) const override;
  std::optional<RankedEntry> mine(std::string_view leaderboardId) const override;

  // Items waiting in the outbox.
  std::size_t outboxSize() const { return outbox_.size(); }

 protected:
  void fetch(Screen screen) override;

 private:
  struct Item {
    int seq = 0;
    std::string request, path, body, what;
    bool achievement = false;
  };
  enum class Outcome { Taken, Refused, Retry };

  void loadOutbox();
  void keep(Item item, SubmitDone done);
  void drop();
  void step();
  // Sends registration or the outbox's first item when one may go now; false when none may.
  bool sendNext();
  void registerPlayer();
  void onRegistered(const net::HttpResponse& r);
  void send(const Item& item);
  void onSent(const net::HttpResponse& r);
  // Waits before the next try and tells every waiting submission its item is kept for later.
  void retryLater(const std::string& why);
  void answerWaiting(bool success, ErrorKind kind);
  // Sends the reads the screens asked for.
  void read();
  void get(const std::string& path, std::function<void(const net::HttpResponse&)> done);
  net::HttpRequest request(std::string method, const std::string& path, std::string body = {}) const;

  Options options_;
  Prefs& store_;
  net::HttpWorker worker_;
  std::optional<Identity> identity_;
  bool signedIn_ = false;
  bool registered_ = false;   // the service confirmed the identity this run
  bool registering_ = false;  // that request is out
  bool blocked_ = false;      // the service refused the identity: nothing more is sent this run
  bool sending_ = false;      // the outbox's first item is out
  SignInDone signInDone_;
  std::deque<Item> outbox_;
  std::map<std::string, SubmitDone> waiting_;  // by request id: submissions told nothing yet
  std::chrono::steady_clock::time_point retryAt_{};
  std::chrono::milliseconds backoff_{0};
  bool unreachable_ = false;  // said so in the log since the last answer

  // What the screens show, as last read.
  bool wantAchievements_ = false, wantBoards_ = false;  // asked for, not sent yet
  std::map<std::string, std::int64_t, std::less<>> unlocked_;
  bool achievementsRead_ = false;
  int achievementReads_ = 0;
  std::map<std::string, std::vector<RankedEntry>, std::less<>> tops_;
  std::map<std::string, RankedEntry, std::less<>> mine_;
  bool boardsRead_ = false;
  int boardReads_ = 0;
};

}  // namespace hp::gameservices
