#include "game/shell/Global_Updater.h"

void Global_Updater::start() {
  // Neither list is ever empty when invoked.
  updates.subscribe(&Global_Updater::_EmptyAction);
  fixedUpdates.subscribe(&Global_Updater::_EmptyAction);
}
