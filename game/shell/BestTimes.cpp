/*
 * Maps a difficulty number to its settings key and turns seconds into display text, keeping no
 * state.
 */
#include "game/shell/BestTimes.h"

#include <iterator>

const char* BestTimes::BestTimeKey(int difficulty) {
  static constexpr const char* kKeys[] = {"Best Time - Easy", "Best Time - Normal", "Best Time - Hard"};
  return difficulty >= 0 && difficulty < int(std::size(kKeys)) ? kKeys[difficulty] : nullptr;
}

std::string BestTimes::TimeText(int seconds) {
  // Pads a single digit: 65 splits into 1 and 5 and reads "01:05".
  auto twoDigits = [](int part) { return (part <= 9 ? "0" : "") + std::to_string(part); };
  return twoDigits(seconds / 60) + ":" + twoDigits(seconds % 60);
}
