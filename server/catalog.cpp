/*
 * Turns the game's own catalog into the lists the service searches by id. loadCatalog fills them
 * once, and the lookups scan them in order.
 */
#include "server/catalog.h"

#include <algorithm>

#include "game/services/GameServices_Controller.h"
#include "scenes/game_services.h"

namespace hp::services {

// The pointer leads into boards, so it holds only while that vector is unchanged; null means an
// unknown id.
const Board* ServiceCatalog::board(std::string_view id) const {
  auto it = std::find_if(boards.begin(), boards.end(), [&](const Board& b) { return b.board.id == id; });
  return it == boards.end() ? nullptr : &*it;
}

bool ServiceCatalog::hasAchievement(std::string_view id) const {
  return std::find(achievements.begin(), achievements.end(), id) != achievements.end();
}

ServiceCatalog loadCatalog(const std::filesystem::path& dataRoot) {
  using L = GameServices_Controller::ServiceLeaderboard;
  auto game = scenes::loadServicesCatalog(dataRoot);
  ServiceCatalog c;
  for (auto& a : game.achievements) c.achievements.push_back(a.id);
  // Entry i of the game's list is its leaderboard i; the three time boards are one per difficulty.
  for (std::size_t i = 0; i < game.leaderboards.size(); ++i) {
    // The position is cast straight to the enum, so reordering either the file's leaderboards or
    // the enum would give boards the wrong difficulty.
    auto which = L(i);
    std::string difficulty = which == L::BestTime_Easy ? "easy" : which == L::BestTime_Normal ? "normal"
                             : which == L::BestTime_Hard ? "hard" : "";
    c.boards.push_back({game.leaderboards[i], difficulty});
  }
  return c;
}

}  // namespace hp::services
