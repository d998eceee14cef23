#pragma once
// The engine's log is the game's, kept by one thread; the service's request threads and workers take
// turns at it here.
#include <mutex>
#include <string>

#include "engine/core/log.h"

namespace hp::services {

inline void say(LogLevel level, std::string text) {
  static std::mutex turn;
  std::lock_guard lock(turn);
  Log::get().write(level, std::move(text));
}

}  // namespace hp::services
