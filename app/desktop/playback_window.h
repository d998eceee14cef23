#pragma once
// --replay FILE in a window: the recorded game with its HUD, drawn at the recorded screen size scaled
// to the window, with a bar of its own at the bottom (where it stands, the speed, paused). Only the
// playback's controls are read (app/playback.h); a click on the bar seeks there.
#include <functional>
#include <optional>

#include "app/options.h"
#include "engine/replay/replay.h"

namespace hp::app {

// Plays until the player ends it, the window closes or the recording and its end have been shown,
// then prints how the game stood (as --verify-replay does). The exit code, or nothing when no window
// could be opened. Throws DataError when the replay's world cannot be built.
std::optional<int> runPlaybackWindow(const Options& opt, replay::Replay replay, const std::filesystem::path& dataRoot,
                                     const std::function<bool()>& stop);

}  // namespace hp::app
