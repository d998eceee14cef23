#pragma once
// The game's own catalog (data/gameservices.toml) as the service looks things up in it.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gameservices/catalog.h"

namespace hp::services {

struct Board {
  gameservices::Leaderboard board;
  std::string difficulty;  // the game's difficulty of a time board ("easy", "normal", "hard"); empty for a count
  bool timed() const { return board.format == gameservices::ScoreFormat::Time; }
};

struct ServiceCatalog {
  std::vector<std::string> achievements;  // ids, in the catalog's order
  std::vector<Board> boards;

  const Board* board(std::string_view id) const;
  bool hasAchievement(std::string_view id) const;
};

// Throws the game's DataError (one line naming the file and the fault) for a bad catalog.
ServiceCatalog loadCatalog(const std::filesystem::path& dataRoot);

}  // namespace hp::services
