// The replay file format: what is written reads back exactly (every event kind, every delta form,
// pointer positions whole and not), a played game stays small, and the reader refuses in one line.
#include <gtest/gtest.h>

#include "engine/replay/replay.h"

namespace {

using namespace hp;
using namespace hp::replay;

Event event(std::uint32_t frame, EventKind kind) {
  Event e;
  e.frame = frame;
  e.kind = kind;
  return e;
}

// Fills a replay with differing values so that a field dropped or swapped in the round trip shows
// up as a mismatch. The refusal test damages the encoded form of this same replay.
Replay everyKind() {
  Replay r;
  r.build = "test-build";
  r.setup = {intValue("store:Game Settings - Difficulty", 2), floatValue("store:Sensitivity", 0.37f),
             textValue("store:Shop : LastDay", "Fri Dec 25"), intValue("setup:seed", -5)};
  r.start.scene = "Game";
  r.start.time.time = 12.5;
  r.start.time.unscaledTime = 13.25;
  r.start.time.fixedTime = 12.48;
  r.start.time.frameCount = 750;
  r.start.time.timeScale = 2;
  // The third number is 2^64 - 1, the largest unsigned 64-bit value, so reading it as a signed or
  // floating number would not give the same text back.
  r.start.random = "1 2 18446744073709551615 4";
  r.start.held = {{Key::Left, Key::Space}, true, {10.5f, 20}};
  r.start.screen = {1920, 1080};
  // Ten deltas stand for frames 1 to 10. The list mixes runs of equal values, single values, whole
  // milliseconds, a zero and a fraction far below a millisecond.
  r.deltas = {1.0f / 60, 1.0f / 60, 1.0f / 60, 0.016f, 0.017f, 0.017f, 0.017f, 0.25f, 0, 0.0001234f};
  auto key = event(1, EventKind::KeyDown);
  key.code = std::uint8_t(Key::Escape);
  auto down = event(2, EventKind::PointerDown);
  down.point = {640, 360};
  // Shares frame 2 with the press before it. The event lists are compared element by element, so
  // the order within one frame must survive as well.
  auto move = event(2, EventKind::PointerMove);
  move.point = {633.25f, -0.0f};  // not whole: kept as it is
  auto up = event(3, EventKind::PointerUp);
  up.point = {100, 2000};
  auto focus = event(4, EventKind::Focus);
  auto pause = event(4, EventKind::Pause);
  pause.code = 1;
  auto screen = event(5, EventKind::Screen);
  screen.point = {800, 600};
  auto call = event(6, EventKind::Call);
  call.path = "Canvas_Game/Rule";
  call.component = "Rule";
  call.op = "UA_StepClick";
  auto on = event(7, EventKind::AgentOn);
  // Sets only the top bit of a 64-bit seed, which would be lost if the seed were cut to 32 bits.
  on.seed = 1ull << 63;
  auto act = event(7, EventKind::AgentAct);
  act.code = 0x21;
  act.inFrame = true;
  auto off = event(10, EventKind::AgentOff);
  auto last = event(11, EventKind::KeyUp);  // heard after the last frame
  last.code = std::uint8_t(Key::Escape);
  r.events = {key, down, move, up, focus, pause, screen, call, on, act, off, last};
  r.result = {textValue("end", "Finish"), intValue("win", 1), intValue("hud_seconds", 73)};
  return r;
}

TEST(ReplayFormat, ReadsBackExactlyWhatWasWritten) {
  Replay r = everyKind();
  auto read = decode(encode(r));
  // Stops the test here on a refusal, because the next line dereferences the optional replay.
  ASSERT_TRUE(read.replay) << read.error;
  const Replay& b = *read.replay;
  EXPECT_EQ(b.build, r.build);
  EXPECT_EQ(b.setup, r.setup);
  EXPECT_EQ(b.start.scene, "Game");
  EXPECT_EQ(b.start.time.time, 12.5);
  // 12.48 has no exact binary form, so a detour through a 32-bit float would change the double and
  // fail this check.
  EXPECT_EQ(b.start.time.fixedTime, 12.48);
  EXPECT_EQ(b.start.time.frameCount, 750);
  EXPECT_EQ(b.start.time.timeScale, 2);
  EXPECT_EQ(b.start.random, r.start.random);
  EXPECT_EQ(b.start.held.keys, r.start.held.keys);
  EXPECT_EQ(b.start.held.pointerPosition, r.start.held.pointerPosition);
  EXPECT_EQ(b.start.screen, r.start.screen);
  ASSERT_EQ(b.deltas.size(), r.deltas.size());
  // Compares floats with plain equality, not a tolerance: playback needs the same bits. Index 0 is
  // frame 1, hence the + 1 in the message.
  for (std::size_t i = 0; i < r.deltas.size(); ++i) EXPECT_EQ(b.deltas[i], r.deltas[i]) << "frame " << i + 1;
  EXPECT_EQ(b.events, r.events);
  // The list comparison above cannot see this, since -0 == +0 for floats. Index 2 is the move
  // event, whose y was written as -0.
  EXPECT_TRUE(std::signbit(b.events[2].point.y)) << "-0 is not +0";
  EXPECT_EQ(b.result, r.result);
}

// Three minutes at 60 frames a second with the desktop's whole-millisecond deltas, a finger on the
// steering panel every other frame and a key every second.
TEST(ReplayFormat, AThreeMinuteGameStaysUnder64KB) {
  Replay r;
  r.start.scene = "Game";
  float x = 900;
  for (std::uint32_t f = 1; f <= 180 * 60; ++f) {
    // Every three frames take 17 + 17 + 16 = 50 ms, which averages 60 frames a second.
    r.deltas.push_back(millisecondsDelta(f % 3 ? 17 : 16));
    if (f % 2 == 0) {
      auto move = event(f, EventKind::PointerMove);
      // Moves fall on even frames, so f % 7 == 0 holds once in seven moves: six steps of +3 and
      // one of -6. From 900, x ends at 10161 and stays a whole number throughout.
      x += f % 7 == 0 ? -6 : 3;
      move.point = {x, 540};
      r.events.push_back(move);
    }
    if (f % 60 == 0) {
      auto key = event(f, EventKind::KeyDown);
      key.code = std::uint8_t(Key::Space);
      r.events.push_back(key);
    }
  }
  // The limit is 65536 bytes for 10800 frames, about 6 bytes each. Raw 4-byte deltas alone would
  // take 43200, leaving some 4 bytes for each of the 5400 moves and 180 keys.
  EXPECT_LE(encode(r).size(), 64u << 10);
}

TEST(ReplayFormat, RefusesWhatItCannotTrustInOneLine) {
  const std::string good = encode(everyKind());
  std::string otherVersion = good;
  // Byte 4 holds the format version. The case expects the refusal to name the version and not the
  // checksum.
  otherVersion[4] = char(kVersion + 1);
  std::string flipped = good;
  flipped[20] ^= 1;
  // Each case pairs damaged bytes with a word its refusal must contain. Losing the last 3 bytes is
  // reported as a checksum error, but a file of just 5 bytes as truncated. The oversized input
  // exceeds the limit by one byte and must be refused for its size, though its content is no
  // replay either.
  const struct {
    const char* name;
    std::string bytes;
    const char* says;
  } cases[] = {
      {"empty", "", "not a replay"},
      {"another format", "PK\x03\x04 and more bytes", "not a replay"},
      {"another version", otherVersion, "version"},
      {"one bit changed", flipped, "checksum"},
      {"cut short", good.substr(0, good.size() - 3), "checksum"},
      {"only the header", good.substr(0, 5), "truncated"},
      {"too big", std::string(Limits::kMaxBytes + 1, 'H'), "too big"},
  };
  for (const auto& c : cases) {
    auto read = decode(c.bytes);
    EXPECT_FALSE(read.replay) << c.name;
    EXPECT_NE(read.error.find(c.says), std::string::npos) << c.name << ": " << read.error;
    EXPECT_EQ(read.error.find('\n'), std::string::npos) << c.name;
  }
}

}  // namespace
