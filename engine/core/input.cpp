/*
 * Turns queued key, pointer and wheel events into state for one frame. Events wait in the pending
 * lists until beginFrame swaps them in and replays keys and pointer in order over the held state,
 * which outlives the frame while down and up flags do not. held and restore copy that lasting
 * state out and back.
 */
#include "engine/core/input.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace hp {

// Indexed by Key value, so the order must match the enum; the assert below checks only the length.
static constexpr const char* kKeyNames[] = {"None", "A", "D", "S", "W", "U", "1", "2", "Space", "Escape", "Return",
                                            "Left", "Right", "Up", "Down", "F3", "F11", "F12", "Tab", "Shift"};
static_assert(std::size(kKeyNames) == std::size_t(Key::Count));

Key keyFromName(std::string_view name) {
  for (int i = 1; i < int(Key::Count); ++i)
    if (name == kKeyNames[i]) return Key(i);
  return Key::None;
}

const char* keyName(Key key) { return kKeyNames[int(key)]; }

bool Input::takeKeyDown(Key k) {
  return std::exchange(down_[int(k)], false);
}

void Input::beginFrame() {
  std::fill(std::begin(down_), std::end(down_), false);
  std::fill(std::begin(up_), std::end(up_), false);
  keys_.swap(pendingKeys_);
  pendingKeys_.clear();
  for (auto e : keys_) {
    int i = int(e.key);
    // A repeated press of a held key sets no flag; a press and release within one frame set both
    // down and up.
    if (e.down && !held_[i]) down_[i] = true;
    if (!e.down && held_[i]) up_[i] = true;
    held_[i] = e.down;
  }
  pointer_.swap(pendingPointer_);
  pendingPointer_.clear();
  wheel_.swap(pendingWheel_);
  pendingWheel_.clear();
  for (auto& e : pointer_) {
    pointerPos_ = e.position;
    if (e.phase == PointerPhase::Down) pointerHeld_ = true;
    if (e.phase == PointerPhase::Up) pointerHeld_ = false;
  }
}

Input::Held Input::held() const {
  Held h{{}, pointerHeld_, pointerPos_};
  for (int i = 1; i < int(Key::Count); ++i)
    if (held_[i]) h.keys.push_back(Key(i));
  return h;
}

void Input::restore(const Held& h) {
  std::fill(std::begin(held_), std::end(held_), false);
  for (Key k : h.keys)
    if (k > Key::None && k < Key::Count) held_[int(k)] = true;
  pointerHeld_ = h.pointerHeld;
  pointerPos_ = h.pointerPosition;
}

}  // namespace hp
