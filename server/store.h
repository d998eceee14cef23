#pragma once
// What the service remembers, as the requests and the verification workers ask for it: players and
// their token hashes, unlocked achievements, submissions with their queue, and each board's bests.
// Every call is one transaction.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/gameservices/catalog.h"
#include "server/database.h"

namespace hp::services {

using gameservices::Leaderboard;

enum class SignIn { Created, Matched, WrongToken };

struct Submission {
  std::string id;
  std::string state;   // "queued", "verifying", "accepted" or "rejected"
  std::string reason;  // why it was rejected
};

struct Entry {
  std::int64_t rank = 0;
  std::string player, name;
  std::int64_t score = 0;
};

// A submission a worker took from the queue.
struct Claimed {
  std::string id;
  std::string leaderboard;
  std::int64_t score = 0;
  std::string replay;  // base64, as it came
};

class Store {
 public:
  explicit Store(Database& db) : db_(db) {}

  SignIn signIn(const std::string& player, const std::string& tokenHash, const std::string& name, std::int64_t now);
  std::optional<std::string> tokenHash(const std::string& player);

  struct Unlocked {
    std::int64_t at = 0;
    bool already = false;
  };
  Unlocked unlock(const std::string& player, const std::string& achievement, std::int64_t now);
  std::map<std::string, std::int64_t> unlocked(const std::string& player);

  struct Submitted {
    Submission submission;
    bool fresh = false;  // false: this request was seen before and this is its submission
  };
  // With an empty replay the score counts at once; with one it waits in the queue for verification.
  Submitted submit(const std::string& player, const std::string& request, const Leaderboard& board, std::int64_t score,
                   const std::string& replay, std::int64_t now);
  // Null unless the submission is this player's.
  std::optional<Submission> submission(const std::string& id, const std::string& player);

  std::vector<Entry> top(const Leaderboard& board, std::int64_t n);
  std::vector<Entry> around(const Leaderboard& board, const std::string& player, std::int64_t n);

  // The oldest queued submission, now "verifying"; null when the queue is empty.
  std::optional<Claimed> claim();
  // Settles a claimed submission; an accepted one becomes its player's best when it beats it.
  void settle(const std::string& id, const Leaderboard& board, bool accepted, const std::string& reason);
  // Puts a claimed submission back in the queue (its verification could not run).
  void release(const std::string& id);
  // Puts back every submission left "verifying" by a service that stopped; returns how many.
  std::int64_t requeueUnfinished();
  // Submissions waiting for a verdict (queued or being verified).
  std::int64_t waiting();

 private:
  std::vector<Entry> page(Connection& c, const Leaderboard& board, std::int64_t offset, std::int64_t limit);
  static void keepBest(Connection& c, const Leaderboard& board, const std::string& player, std::int64_t score,
                       std::int64_t seq);

  Database& db_;
};

}  // namespace hp::services
