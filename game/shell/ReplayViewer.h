#pragma once
// How the game's screens show a replay: the app says (a playback of its own, in the window or
// headless), the screens' buttons only ask. Left unset (self-play, a playback itself), the buttons
// that would ask are hidden.
#include <functional>
#include <string>

class ReplayViewer {
 public:
  using Viewer = std::function<void(const std::string& replayBytes)>;
  static void Set(Viewer watch) { watch_ = std::move(watch); }
  static bool Available() { return bool(watch_); }
  // Returns once the playback is over: the screen that asked is where the player comes back to.
  static void Watch(const std::string& replayBytes) {
    if (watch_) watch_(replayBytes);
  }

 private:
  static inline Viewer watch_;
};
