#pragma once
// The replay of the game that ended last in this run, for whoever sends a time with its proof (the
// game services). The game's recorder fills it when a game ends, before the results screen opens.
#include <string>

class LastGameReplay {
 public:
  static const std::string& Bytes() { return bytes_; }
  static void Set(std::string bytes) { bytes_ = std::move(bytes); }
  static void Clear() { bytes_.clear(); }

 private:
  static inline std::string bytes_;
};
