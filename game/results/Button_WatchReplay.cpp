/*
 * Checks once, on waking, that both a viewer and recorded bytes exist, and hands those bytes to
 * the viewer on a click.
 */
#include "game/results/Button_WatchReplay.h"

#include "engine/core/game_object.h"
#include "game/shell/LastGameReplay.h"
#include "game/shell/ReplayViewer.h"

Button_WatchReplay::Button_WatchReplay() { expose("UA_WatchReplay", [this] { UA_WatchReplay(); }); }

void Button_WatchReplay::awake() {
  if (!ReplayViewer::Available() || LastGameReplay::Bytes().empty()) gameObject().setActive(false);
}

void Button_WatchReplay::UA_WatchReplay() { ReplayViewer::Watch(LastGameReplay::Bytes()); }
