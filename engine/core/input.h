#pragma once
// Keyboard and pointer state for one frame. Front ends and the automation channel feed events; the
// frame turns them into "went down this frame" and "held" state.
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace hp {

enum class Key {
  None, A, D, S, W, U, Alpha1, Alpha2, Space, Escape, Return, Left, Right, Up, Down,
  F3, F11, F12, Tab, Shift, Count
};
Key keyFromName(std::string_view name);
const char* keyName(Key key);

enum class PointerPhase { Down, Move, Up };
struct PointerEvent {
  PointerPhase phase;
  Vec2 position;  // screen pixels, origin top-left
};

// A turn of the mouse wheel over a point: notches up (away from the player) are positive, as the
// list under it moves back towards its top.
struct WheelEvent {
  Vec2 position;  // screen pixels, origin top-left
  float notches;
};

class Input {
 public:
  struct KeyEvent {
    Key key;
    bool down;
  };
  // What is held when a frame ends: a recording starts from it, a playback puts it back.
  struct Held {
    std::vector<Key> keys;
    bool pointerHeld = false;
    Vec2 pointerPosition{0, 0};
  };

  // Events collected before the frame starts.
  void pressKey(Key k) { pendingKeys_.push_back({k, true}); }
  void releaseKey(Key k) { pendingKeys_.push_back({k, false}); }
  void pointer(PointerEvent e) { pendingPointer_.push_back(e); }
  void wheel(WheelEvent e) { pendingWheel_.push_back(e); }

  bool getKey(Key k) const { return held_[int(k)]; }
  bool getKeyDown(Key k) const { return down_[int(k)]; }
  bool getKeyUp(Key k) const { return up_[int(k)]; }
  // True when the key went down this frame and no one took that press yet; takes it, so readers
  // later in the frame see no press (the key still reads as held). A screen that gives a key a
  // meaning of its own takes it before the UI's focus would move.
  bool takeKeyDown(Key k);

  // This frame's key events, in the order they came.
  const std::vector<KeyEvent>& keyEvents() const { return keys_; }
  // This frame's pointer events, in order; consumed by the UI first.
  const std::vector<PointerEvent>& pointerEvents() const { return pointer_; }
  // This frame's wheel turns, in order.
  const std::vector<WheelEvent>& wheelEvents() const { return wheel_; }
  Vec2 pointerPosition() const { return pointerPos_; }
  bool pointerHeld() const { return pointerHeld_; }

  void beginFrame();
  Held held() const;
  void restore(const Held& held);

 private:
  std::vector<KeyEvent> pendingKeys_, keys_;
  std::vector<PointerEvent> pendingPointer_, pointer_;
  std::vector<WheelEvent> pendingWheel_, wheel_;
  bool held_[int(Key::Count)] = {}, down_[int(Key::Count)] = {}, up_[int(Key::Count)] = {};
  Vec2 pointerPos_{0, 0};
  bool pointerHeld_ = false;
};

}  // namespace hp
