#pragma once
// The game's own registration for in-process tests, its date source a loopback port where nothing
// listens: no test reaches for the network.
#include <string>

#include "engine/core/engine.h"
#include "scenes/registry.h"
#include "tests/support/loopback_server.h"

namespace hp::test {

// `ads` names the ad networks' fill profile; empty: the one data/ads.toml names.
inline void registerOffline(Engine& e, std::string ads = {}) {
  scenes::GameSetup setup;
  setup.dateUrl = LoopbackServer::closedPortUrl();
  setup.ads = std::move(ads);
  scenes::registerGame(e, setup);
}

}  // namespace hp::test
