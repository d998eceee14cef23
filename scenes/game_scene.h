#pragma once
// The "Game" scene: the school level with the chase's components wired to it, the HUD pieces the
// chase writes to, and the tuning from data/tuning.toml.
#include <array>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "scenes/level/level_file.h"
#include "scenes/npc_builder.h"

namespace hp::scenes {

struct ChaseTuning {
  std::string levelFile;  // relative to the data folder, and inside it
  float teacherMoveTime = 0.5f;
  int visionDistance = 10;
  float teacherMoveSpeed = 7;
  float teacherRadius = 0.4f;
  std::array<float, 3> studentSpeed{}, studentStaminaSpeed{};
  float roomEnterMinDistance = 8;
  float studentAcceleration = 10, studentAngularSpeed = 360, studentRadius = 0.4f;
  ObstacleAvoidance studentAvoidance = ObstacleAvoidance::High;
  std::array<std::vector<float>, 3> delays;  // easy, normal, hard; 7 each
  std::array<std::pair<int, int>, 3> mopTimer{};
  float boostSlowTime = 5, boostSlowSpeedTeacher = 3, boostSlowSpeedStudent = 1, boostFreezeTime = 5;
  std::string teacherFreeze, teacherSlow, studentFreeze, studentSlow;
  float distanceMax = 100;
};

// Throws DataError "file:line:column: what" for a missing, mistyped or out-of-range value, and for a
// level path that leads out of the folder of `file` (the data folder).
ChaseTuning loadChaseTuning(const std::filesystem::path& file);

struct GameSceneData {
  level::LevelData level;
  ChaseTuning tuning;
  NpcTuning npc;
  bool dev = false;  // the teacher's debug keys
  bool characters = true;  // the school's other characters; off, the bare chase (benchmarks compare)
};

// data/tuning.toml and the level it names. Throws DataError.
GameSceneData loadGameSceneData(const std::filesystem::path& dataRoot, bool dev);

// Builds the scene into the engine (inside a scene load, or between beginBuild and endBuild).
void buildGameScene(Engine& e, const GameSceneData& data);

}  // namespace hp::scenes
