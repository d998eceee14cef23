#pragma once
// One game of self-play recorded by the real binary: easy, seed 5001, the whole school.
#include <filesystem>

namespace hp::test {

// Plays it with --replays `dir` and returns its file (a test failure when the run fails).
std::filesystem::path recordSelfPlayGame(const std::filesystem::path& dir);

}  // namespace hp::test
