/*
 * Sorts the student's trigger contacts by tag and forwards them to the object that acts on them.
 * Notebooks and exits go through ReportTarget() on entry and again while the contact lasts, and
 * StudentAI decides whether a report counts. Doors open on entry and close on exit.
 */
#include "game/gameplay/StudentCallback.h"

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "game/gameplay/Door.h"
#include "game/gameplay/Sing_Game.h"

// True means the tag was handled, not that the student accepted the report. The exit's name goes
// along because StudentAI reads the wall index from it.
bool StudentCallback::ReportTarget(hp::GameObject& g) {
  if (g.compareTag("Notebook")) {
    studentController->MY_NotebookGet(g.transform().position());
    return true;
  }
  if (g.compareTag("ExitDoor")) {
    studentController->MY_GetExit(g.transform().position(), g.name());
    return true;
  }
  return false;
}

void StudentCallback::onTriggerEnter(hp::Collider& other) {
  hp::GameObject& g = other.gameObject();
  if (g.compareTag("Door")) {
    if (Door* door = g.getComponent<Door>()) door->MY_OpenDoor(true);
    return;
  }
  if (ReportTarget(g)) return;
  if (g.compareTag("DuruVoza")) {
    if (IDuruVoza* npc = Sing_Game::This()->duruVoza.get()) npc->MY_GetPlay();
    return;
  }
  if (g.compareTag("Teacher")) studentController->MY_Win();
}

void StudentCallback::onTriggerStay(hp::Collider& other) { ReportTarget(other.gameObject()); }

void StudentCallback::onTriggerExit(hp::Collider& other) {
  hp::GameObject& g = other.gameObject();
  if (!g.compareTag("Door")) return;
  if (Door* door = g.getComponent<Door>()) door->MY_OpenDoor(false);
}
