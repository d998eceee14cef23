#pragma once
// The local game service's memory: whether the player has signed in, the unlocked achievements with
// their time, and per leaderboard the best score and the latest few. One SQLite file of its own,
// written one transaction per change; everything is read into memory when it opens.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gameservices/catalog.h"

namespace hp::gameservices {

class ServiceStore {
 public:
  static constexpr std::size_t kRecentScores = 10;  // [Limit: > 0] kept per leaderboard

  struct Board {
    std::optional<ScoreEntry> best;
    std::vector<ScoreEntry> recent;  // newest first, at most kRecentScores
  };

  struct OpenResult {
    std::unique_ptr<ServiceStore> store;  // null when the file could not be opened at all
    std::string error;                    // one line saying why, when store is null
  };
  // Opens or creates the file; an empty path keeps everything in memory. A file that is not ours or
  // is damaged is moved aside (one warning names it) and the store starts empty; disk and permission
  // problems are an error instead, and nothing is moved.
  static OpenResult open(const std::filesystem::path& file);

  ~ServiceStore();
  ServiceStore(const ServiceStore&) = delete;
  ServiceStore& operator=(const ServiceStore&) = delete;

  bool signedInBefore() const { return signedInAt_.has_value(); }
  std::optional<std::int64_t> unlockedAt(std::string_view achievementId) const;
  // Null while the leaderboard has no score.
  const Board* board(std::string_view leaderboardId) const;

  // Each write reaches the disk before it returns true. On false, `error` says why in one line and
  // nothing has changed, on disk or in memory.
  bool rememberSignIn(std::int64_t at, std::string& error);
  bool unlock(std::string_view achievementId, std::int64_t at, std::string& error);
  // Adds the score to the leaderboard's latest ones and, when `isBest`, makes it the best.
  bool addScore(std::string_view leaderboardId, ScoreEntry entry, bool isBest, std::string& error);

 private:
  struct Db;
  ServiceStore();

  std::optional<std::int64_t> signedInAt_;
  std::map<std::string, std::int64_t, std::less<>> unlocked_;
  std::map<std::string, Board, std::less<>> boards_;
  std::unique_ptr<Db> db_;
};

}  // namespace hp::gameservices
