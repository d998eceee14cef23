/*
 * Closes the exits when the level starts, then lets callers switch all walls together or close one
 * by index.
 */
#include "game/gameplay/Story_Game.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"

void Story_Game::start() {
  MY_EnableExitWalls(true);
  if (roffs) roffs->setActive(true);
}

void Story_Game::MY_EnableExitWalls(bool _isOn) {
  for (auto& wall : exitWalls) wall->EnableWall(_isOn);
}

void Story_Game::MY_LockExit(int index) {
  // Checked while still signed: cast to size_t, -1 would become a huge index.
  if (index < 0 || index >= int(exitWalls.size())) {
    hp::log::error("Story_Game: no exit wall " + std::to_string(index) + " to lock (" +
                   std::to_string(exitWalls.size()) + " walls)");
    return;
  }
  exitWalls[std::size_t(index)]->EnableWall(true);
}

void Story_Game::MY_GetBook() { getBookAudio->play(); }
