#pragma once
// Calls subscribed callbacks once a frame and once a fixed step, for code that is not a component.
#include "engine/core/event.h"
#include "game/shell/Singleton.h"

class Global_Updater : public Singleton<Global_Updater> {
 public:
  hp::Event<> updates;
  hp::Event<> fixedUpdates;

  void start() override;
  void update() override { updates.invoke(); }
  void fixedUpdate() override { fixedUpdates.invoke(); }

 private:
  static void _EmptyAction() {}
};
