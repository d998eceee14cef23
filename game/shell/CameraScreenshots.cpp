/*
 * Saves the game view as a PNG when U is pressed. start() creates the output folder; update() then
 * builds a name from the view's size, moves on to a free one and passes the path to the engine's
 * capture hook. Without a view size or a hook the key press does nothing.
 */
#include "game/shell/CameraScreenshots.h"

#include <cstdlib>
#include <sstream>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace {

std::filesystem::path outputFolder() { return CameraScreenshots::DesktopFolder() / "Screenshots"; }

// Shortest default text of a float: 2688 for 2688.0, 2688.5 for 2688.5.
std::string shortFloat(float v) {
  std::ostringstream out;
  out << v;
  return out.str();
}

}  // namespace

std::filesystem::path CameraScreenshots::DesktopFolder() {
  // A variable that is set but empty counts as unset; without HOME as well, the folder falls under
  // the working directory.
  if (const char* d = std::getenv("XDG_DESKTOP_DIR"); d && *d) return d;
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home && *home ? home : ".") / "Desktop";
}

std::optional<hp::Vec2> CameraScreenshots::GetMainGameViewSize() {
  auto* e = hp::Engine::current();
  if (!e || !e->screen.gameViewSize) return std::nullopt;
  return e->screen.gameViewSize();
}

std::filesystem::path CameraScreenshots::FreeName(const std::string& base) {
  // With 800x600.png and 800x600_1.png present, the result is 800x600_1_1.png. A path that cannot
  // be checked counts as absent, which ends the loop without an exception.
  std::string name = base;
  std::error_code ec;
  while (std::filesystem::exists(name + ".png", ec)) name += "_1";
  return name + ".png";
}

void CameraScreenshots::start() {
  std::error_code ec;
  std::filesystem::create_directories(outputFolder(), ec);
  if (ec) hp::log::warning("CameraScreenshots: cannot create " + outputFolder().string() + ": " + ec.message());
}

void CameraScreenshots::update() {
  if (!engine().input().getKeyDown(hp::Key::U)) return;
  auto size = GetMainGameViewSize();
  if (!size || !engine().screen.capture) return;  // no game view: nothing to capture
  auto file = FreeName((outputFolder() / (shortFloat(size->x) + "x" + shortFloat(size->y))).string());
  engine().screen.capture(file, nullptr);  // the front end logs how it went
}
