#pragma once
// The game's own registration for in-process tests, its date source a loopback port where nothing
// listens: no test reaches for the network.
#include "engine/core/engine.h"
#include "scenes/registry.h"
#include "tests/support/loopback_server.h"

namespace hp::test {

inline void registerOffline(Engine& e) {
  scenes::GameSetup setup;
  setup.dateUrl = LoopbackServer::closedPortUrl();
  scenes::registerGame(e, setup);
}

}  // namespace hp::test
