#pragma once
// The game-services controller with the service's two screens, and the catalog of this game's
// achievements and leaderboards from data/gameservices.toml.
#include <filesystem>

#include "engine/core/engine.h"
#include <string>

#include "game/services/GameServices_Controller.h"
#include "platform/gameservices/catalog.h"

namespace hp::scenes {

// The service's screens draw over every scene, the wallet's panels included.
inline constexpr int kServicesSortOrder = 200;

// Entry i of each list is the controller's ServiceAchievement / ServiceLeaderboard i. Throws
// DataError for a missing, unknown or duplicated entry and for a bad field.
gameservices::Catalog loadServicesCatalog(const std::filesystem::path& dataRoot);

// The persistent root object "GameServices_Controller": the controller on a canvas that holds the
// service's two screens (hidden until opened), reached as `availability` says; with `url`, the online
// service there, its requests bound by `timeouts`.
GameServices_Controller& buildGameServices(Engine& e, const gameservices::Catalog& catalog,
                                           gameservices::Availability availability, const std::string& url = {},
                                           const net::HttpTimeouts& timeouts = {});

}  // namespace hp::scenes
