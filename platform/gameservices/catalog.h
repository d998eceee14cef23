#pragma once
// What the game-services layer knows of a game: its achievements and leaderboards, each under the
// service's own identifier, with the name and description its screens show.
#include <cstdint>
#include <string>
#include <vector>

namespace hp::gameservices {

struct Achievement {
  std::string id;
  std::string name;
  std::string description;
};

// Which end of a leaderboard is the top: the shortest game or the most days.
enum class Order { LowerIsBetter, HigherIsBetter };
// How a score reads on screen: seconds as minutes and seconds, or a plain count.
enum class ScoreFormat { Time, Count };

struct Leaderboard {
  std::string id;
  std::string name;
  std::string description;
  Order order = Order::HigherIsBetter;
  ScoreFormat format = ScoreFormat::Count;

  bool beats(std::int64_t score, std::int64_t best) const {
    return order == Order::LowerIsBetter ? score < best : score > best;
  }
};

struct Catalog {
  std::vector<Achievement> achievements;
  std::vector<Leaderboard> leaderboards;
};

// One submitted score and when it came, in seconds since the Unix epoch.
struct ScoreEntry {
  std::int64_t score = 0;
  std::int64_t at = 0;
  bool operator==(const ScoreEntry&) const = default;
};

}  // namespace hp::gameservices
