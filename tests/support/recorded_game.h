#pragma once
// One game of self-play recorded by the real binary: easy, seed 5001, the whole school.
#include <filesystem>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace hp::test {

// Plays it with --replays `dir` and returns its file (a test failure when the run fails).
std::filesystem::path recordSelfPlayGame(const std::filesystem::path& dir);

// A suite that records that game once, in a folder of its own kept for the suite (one per Suite).
template <class Suite>
class RecordedGameSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    file_ = recordSelfPlayGame(dir_->path());
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static const std::filesystem::path& dir() { return dir_->path(); }
  static const std::filesystem::path& file() { return file_; }

 private:
  static inline TempDir* dir_ = nullptr;
  static inline std::filesystem::path file_;
};

}  // namespace hp::test
