#pragma once
// The best game time of each difficulty, in whole seconds in the settings store. The results screen
// keeps it and the game-services controller submits it to the time leaderboards, so it sits below
// both; both write a time as minutes and seconds.
#include <string>

struct BestTimes {
  static constexpr int kNoBestTime = 2147000000;  // what an absent best time reads as

  // The store key of a difficulty's best time (0 easy, 1 normal, 2 hard), null for another number.
  static const char* BestTimeKey(int difficulty);
  // Minutes and seconds, each at least two digits: 75 -> "01:15", 6000 -> "100:00".
  static std::string TimeText(int seconds);
};
