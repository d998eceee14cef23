#pragma once
// Registers the game's five scenes and its templates with an engine, from the data folder.
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/core/engine.h"
#include "platform/gameservices/availability.h"

namespace hp::scenes {

struct GameSetup {
  bool dev = false;      // developer mode: store screenshots, debug keys
  std::string dateUrl;   // replaces the date source of data/net.toml when set
  gameservices::Availability services = gameservices::Availability::Online;  // how the game services answer
  std::string servicesUrl;  // the online game service; empty: the one on this machine
  std::string ads;         // the ad networks' fill profile; empty: the one data/ads.toml names
  std::uint64_t seed = 1;  // the run's seed, for the ad networks' fills and failures
  bool characters = true;  // the school's other characters in the "Game" scene (off: the bare chase)
  std::string afterEntry = "WhatsNew";  // the scene the start scene goes on to
  bool record = true;                   // every game is recorded (the last one's replay kept in memory)
  std::filesystem::path replaysDir;     // where replays are filed; empty: nowhere
  bool keepEveryReplay = false;         // file each game under its seed's name, none pruned (self-play)
};

// Reads the data files the scenes need and registers everything. Throws DataError for a broken file.
void registerGame(Engine& engine, const GameSetup& setup);

}  // namespace hp::scenes
