#pragma once
// A recorded game: the build that played it, what shaped it, the engine's state when its scene was
// built, every frame's delta and every event that reached it by frame, and its result. Encoded
// compactly behind a checksum; the layout is in docs/replay-format.md.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/input.h"
#include "engine/core/math.h"
#include "engine/core/time.h"

namespace hp::replay {

// What a file may hold at most: a bigger or longer one is refused before it is played.
struct Limits {
  static constexpr std::size_t kMaxBytes = 8u << 20;
  static constexpr std::size_t kMaxFrames = 1'000'000;  // over four hours at 60 frames a second
  static constexpr std::size_t kMaxEvents = 2'000'000;
  static constexpr std::size_t kMaxValues = 256;        // setup and result values, each
  static constexpr std::size_t kMaxText = 256;          // bytes of one name or text
  static constexpr std::size_t kMaxRandomWords = 1024;  // numbers of the generator's state
};

// A named value that shaped the game or tells how it ended.
struct Value {
  enum class Type : std::uint8_t { Int, Float, Text };
  std::string name;
  Type type = Type::Int;
  std::int64_t integer = 0;
  float real = 0;
  std::string text;
  bool operator==(const Value&) const = default;
};
Value intValue(std::string name, std::int64_t v);
Value floatValue(std::string name, float v);
Value textValue(std::string name, std::string v);
const Value* find(const std::vector<Value>& values, std::string_view name);

enum class EventKind : std::uint8_t {
  KeyDown,      // taken by the frame: code = the key
  KeyUp,
  PointerDown,  // taken by the frame: point = where
  PointerMove,
  PointerUp,
  Focus,        // before the frame: code = 1 focused, 0 not
  Pause,        // before the frame: code = 1 paused, 0 not
  Screen,       // before the frame: point = the game view's size in pixels
  Call,         // before the frame: an operation called by name on a component (path, component, op)
  AgentOn,      // before the frame: the game's own automated player takes over (seed)
  AgentOff,     // before the frame: it leaves
  AgentAct,     // one of its acts (code, the game's own), before the frame or inside it (inFrame)
  Count
};

struct Event {
  std::uint32_t frame = 1;  // 1: the first frame after the recorded scene was built
  EventKind kind = EventKind::KeyDown;
  std::uint8_t code = 0;
  bool inFrame = false;
  Vec2 point{0, 0};
  std::uint64_t seed = 0;
  std::string path, component, op;
  bool operator==(const Event&) const = default;
};

// The engine as the recorded scene was being built.
struct Start {
  std::string scene;
  Time time;
  std::string random;  // Random::state()
  Input::Held held;
  Vec2 screen{1280, 720};
};

struct Replay {
  std::string build;
  std::vector<Value> setup;
  Start start;
  std::vector<float> deltas;  // one per frame, as the frame was given it
  std::vector<Event> events;  // by frame, in the order they reached the game
  std::vector<Value> result;
};

inline constexpr std::uint8_t kVersion = 1;

// A frame delta of whole milliseconds: the desktop's frames are given these, so a played game's
// deltas take a byte each (0 to 250 ms).
float millisecondsDelta(int ms);

std::string encode(const Replay& replay);

struct Decoded {
  std::optional<Replay> replay;
  std::string error;  // one line, when replay is empty
};
// Checks the magic, the version, the checksum and every count against Limits; never trusts a length.
Decoded decode(std::string_view bytes);
// The same for a file, which must be a regular file no bigger than Limits::kMaxBytes.
Decoded readFile(const std::filesystem::path& file);

}  // namespace hp::replay
