#pragma once
// The desktop front end (window, drawing, sound, gamepads) is a module of its own, opened only when a
// window is wanted: a headless run never maps SDL, OpenGL or the sound libraries. The module has no
// engine of its own; it runs on this binary's (the binary exports its symbols), and this table is
// all that crosses between them.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "app/options.h"
#include "app/replay_watch.h"
#include "engine/core/engine.h"
#include "engine/replay/replay.h"

namespace hp::app {

struct DesktopModule {
  const char* buildId;  // the build that made the module: only that build's binary fits it
  // app/desktop/desktop_loop.h and app/desktop/playback_window.h say what these do.
  std::optional<int> (*runDesktop)(Engine&, const Options&, const std::function<bool()>&, ReplayWatcher&);
  std::optional<int> (*runPlaybackWindow)(const Options&, replay::Replay, const std::filesystem::path&,
                                          const std::function<bool()>&);
};

// Opens the module: beside the binary (a build tree), else in <prefix>/lib/hallpass (installed).
// Null, with `error` saying why, when it is missing, broken or of another build.
const DesktopModule* openDesktopModule(std::string& error);

}  // namespace hp::app

// The module's one export, looked up by this name.
extern "C" const hp::app::DesktopModule* hallpass_desktop_module();
