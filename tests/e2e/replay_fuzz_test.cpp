// Mutated replays: 2,000 changes of a real game's file (bits flipped, bytes set, put in, taken out,
// cut off, most with the checksum made right again so the reader goes deeper) are each read, and
// played when they read, without a crash, a hang or an error of more than one line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "app/replay_session.h"
#include "engine/core/log.h"
#include "engine/replay/replay.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace hp;
namespace fs = std::filesystem;

constexpr int kMutations = 2000;
constexpr std::size_t kFramesPlayed = 240;  // of each mutated replay that reads: enough to reach its events

std::uint64_t fnv1a(std::string_view bytes) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : bytes) h = (h ^ c) * 0x100000001b3ull;
  return h;
}

// The checksum the format ends with, made right for the mutated bytes.
void resum(std::string& bytes) {
  if (bytes.size() < 13) return;
  std::uint64_t h = fnv1a(std::string_view(bytes).substr(0, bytes.size() - 8));
  for (int i = 0; i < 8; ++i) bytes[bytes.size() - 8 + std::size_t(i)] = char(h >> (8 * i));
}

std::string mutate(std::string bytes, std::mt19937_64& rng) {
  auto pick = [&](std::size_t n) { return n ? std::size_t(rng() % n) : 0; };
  int changes = 1 + int(rng() % 4);
  for (int i = 0; i < changes && !bytes.empty(); ++i) {
    std::size_t at = pick(bytes.size());
    switch (rng() % 6) {
      case 0: bytes[at] ^= char(1 << (rng() % 8)); break;
      case 1: bytes[at] = char(rng()); break;
      case 2: bytes[at] = char(0xff); break;  // the largest varint byte: long counts
      case 3: bytes.insert(at, 1 + pick(8), char(rng())); break;
      case 4: bytes.erase(at, 1 + pick(8)); break;
      case 5: bytes.resize(at); break;
    }
  }
  if (rng() % 4) resum(bytes);
  return bytes;
}

TEST(ReplayFuzz, MutatedReplaysAreRefusedInOneLineOrPlayed) {
  test::TempDir dir;
  test::ProcessResult r = test::runGame({"--headless", "--autoplay", "--games", "1", "--seed", "5001", "--difficulty",
                                         "0", "--replays", dir.path().string(), "--log-level", "warning"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  auto base = replay::readFile(dir / "selfplay-5001.hpreplay");
  ASSERT_TRUE(base.replay) << base.error;
  const std::string good = replay::encode(*base.replay);
  Log::get().setMinLevel(LogLevel::Error);
  std::mt19937_64 rng(19);
  int refused = 0, played = 0;
  for (int i = 0; i < kMutations; ++i) {
    std::string bytes = mutate(good, rng);
    auto read = replay::decode(bytes);
    if (!read.replay) {
      ++refused;
      EXPECT_FALSE(read.error.empty());
      EXPECT_EQ(read.error.find('\n'), std::string::npos) << read.error;
      continue;
    }
    ++played;
    app::ReplaySession session(std::move(*read.replay), HP_SOURCE_DIR "/data");
    session.runTo(std::min(session.frames(), kFramesPlayed));
  }
  Log::get().setMinLevel(LogLevel::Info);
  EXPECT_GT(refused, kMutations / 4);
  EXPECT_GT(played, kMutations / 20) << "the mutations must reach the player too";
}

}  // namespace
