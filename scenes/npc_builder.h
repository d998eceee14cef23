#pragma once
// The school's other characters in the "Game" scene: the wanderer, the mop, the jump-rope schoolmate
// and the soda schoolmate with its shot, on the routes, home, zones and soda points of the level.
#include <filesystem>
#include <string_view>

#include "engine/core/engine.h"
#include "engine/nav/nav_mesh_agent.h"
#include "scenes/level/level_builder.h"
#include "scenes/toml_data.h"

namespace hp::scenes {

struct NpcTuning {
  float radius = 0.4f;  // agents' half width [Limit: 0.1..1.5]
  float acceleration = 8, angularSpeed = 360;
  ObstacleAvoidance avoidance = ObstacleAvoidance::None;
  bool inCrowd = false;
  float wandererSpeed = 3, mopSpeed = 2.5f, jumpRopeSpeed = 3;  // units per second [Limit: 0..20]
  int sodaShootPercent = 50;  // [Limit: 0..100]
  float sodaShootTime = 2.5f;  // seconds [Limit: 0.1..30]
  float sodaShotSpeed = 12;    // [Limit: 0.1..100]
  float sodaZone = 9;          // radius [Limit: 0.1..50]
};

// An avoidance level named at `key` (none, low, medium, good or high), or a DataError naming the choices.
ObstacleAvoidance readAvoidance(const DataReader& r, std::string_view key);

// data/npc.toml. Throws DataError "file:line:column: what" for a missing, mistyped or out-of-range value.
NpcTuning loadNpcTuning(const std::filesystem::path& file);

// Sets an agent up as a school character walking at `speed`: size, steering, avoidance, crowd.
void tuneAgent(NavMeshAgent& agent, const NpcTuning& tuning, float speed);

// Adds the characters to the scene being built, once its director ("Sing_Game") and HUD
// ("Canvas_Game") exist; wires them to the director. A character whose route the level leaves out
// is not built (the soda schoolmate needs a room).
void buildNpcs(Engine& e, const level::LevelObjects& level, const NpcTuning& tuning);

}  // namespace hp::scenes
