#include "game/gameplay/RoomEnter.h"

#include "engine/core/game_object.h"
#include "game/gameplay/Sing_Game.h"

void RoomEnter::awake() {
  auto& kids = transform().children();
  if (!kids.empty()) dodivPos = &kids.front()->gameObject();
}

// The soda schoolmate comes with the NPCs; until then the director's handle is empty and the
// entrance only keeps its own state.
void RoomEnter::MY_Enter() {
  Sing_Game* director = Sing_Game::This();
  IDOdiv* soda = director ? director->npcDOdiv.get() : nullptr;
  if (!isExit) {
    isExit = true;
    if (soda) soda->MY_Enable(dodivPos ? dodivPos->transform().position() : transform().position());
    return;
  }
  gameObject().setActive(false);
  if (soda) soda->MY_Disable();
}
