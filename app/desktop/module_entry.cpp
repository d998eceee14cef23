// The desktop module's one export (app/desktop_module.h).
#include "app/desktop/desktop_loop.h"
#include "app/desktop/playback_window.h"
#include "app/desktop_module.h"
#include "hp_build_id.h"

// Returns a static table of the build id and the game and replay entry points, under an unmangled
// C name.
extern "C" const hp::app::DesktopModule* hallpass_desktop_module() {
  static const hp::app::DesktopModule module{HP_BUILD_ID, &hp::app::runDesktop, &hp::app::runPlaybackWindow};
  return &module;
}
