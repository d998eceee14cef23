#pragma once
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

// The game's tuning table, filled by the scene from data/tuning.toml and read by the director, the
// teacher, the student and the mop.
class GameplayManager : public hp::Component {
 public:
  struct MinMax {
    int x = 0, y = 0;  // whole seconds, x below y
  };

  // The table created last.
  static GameplayManager* This() { return this_.get(); }

  float roomEnterMinDistance = 0;
  std::vector<float> studentSpeed;         // by difficulty
  std::vector<float> studentStaminaSpeed;  // by difficulty
  std::vector<float> teacherSpeedEasy;     // step delays in seconds, by notebooks collected (7)
  std::vector<float> teacherSpeedNormal;
  std::vector<float> teacherSpeedHard;
  std::vector<MinMax> mopMinMaxTimer;  // by difficulty
  float boostSlowTime = 5;
  float boostSlowSpeedTeacher = 20;
  float boostSlowSpeedStudent = 1;
  float boostFreezeTime = 5;
  std::string teacherFreeze = "You is freezed";
  std::string teacherSlow = "You is slowed";
  std::string studentFreeze = "Student is freezed";
  std::string studentSlow = "Student is slowed";

  void awake() override { this_ = this; }

 private:
  static inline hp::Ref<GameplayManager> this_;
};

// The difficulty as an index into the by-difficulty arrays (spawn points, student speeds, the mop's
// timer): an edited store may hold any number, the arrays hold three entries.
inline int DifficultyIndex(int difficulty) { return difficulty < 0 ? 0 : (difficulty > 2 ? 2 : difficulty); }
