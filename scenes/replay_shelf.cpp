#include "scenes/replay_shelf.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <vector>

#include "engine/core/atomic_write.h"
#include "engine/core/log.h"
#include "scenes/game_replays.h"

namespace hp::scenes {
namespace fs = std::filesystem;
namespace {

// "20261225-204107-001-normal-win": the local time and a count within its second first, so the names
// sort by age.
std::string shelfName(const fs::path& dir, const replay::Replay& r) {
  GameFacts f = factsOf(r.setup, r.result);
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S-", &local);
  // After the last one of this second (pruning may have removed some before it).
  int last = 0;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    std::string name = entry.path().filename().string();
    if (name.rfind(stamp, 0) == 0) last = std::max(last, std::atoi(name.c_str() + std::strlen(stamp)));
  }
  char count[16];
  std::snprintf(count, sizeof count, "%03d", last + 1);
  const char* end = !f.finished ? "left" : f.win ? "win" : "loss";
  return std::string(stamp) + count + "-" + difficultyName(f.difficulty) + "-" + end;
}

std::string seedName(const replay::Replay& r) {
  const replay::Value* seed = replay::find(r.setup, "setup:seed");
  return "selfplay-" + std::to_string(seed ? std::uint64_t(seed->integer) : 0);
}

// The shelf's files, newest first (their names start with the time they were filed).
std::vector<fs::path> shelfFiles(const fs::path& dir) {
  std::error_code ec;
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(dir, ec))
    if (entry.is_regular_file(ec) && entry.path().extension() == kReplayExtension) files.push_back(entry.path());
  std::sort(files.begin(), files.end(), std::greater<>());
  return files;
}

// "20261225-204107-001-..." -> "2026-12-25 20:41"; empty for a name of another form.
std::string dateOf(const fs::path& file) {
  std::string n = file.filename().string();
  bool stamped = n.size() > 15 && n[8] == '-' &&
                 std::all_of(n.begin(), n.begin() + 8, [](char c) { return c >= '0' && c <= '9'; }) &&
                 std::all_of(n.begin() + 9, n.begin() + 15, [](char c) { return c >= '0' && c <= '9'; });
  if (!stamped) return "";
  return n.substr(0, 4) + "-" + n.substr(4, 2) + "-" + n.substr(6, 2) + " " + n.substr(9, 2) + ":" + n.substr(11, 2);
}

}  // namespace

std::vector<Panel_Replays::Entry> keptReplays(const fs::path& dir) {
  std::vector<Panel_Replays::Entry> out;
  for (const fs::path& f : shelfFiles(dir)) {
    auto read = replay::readFile(f);
    if (!read.replay) continue;  // damaged: nothing to show or play
    GameFacts facts = factsOf(read.replay->setup, read.replay->result);
    using End = Panel_Replays::Entry::End;
    out.push_back({dateOf(f), facts.difficulty, !facts.finished ? End::Left : facts.win ? End::Win : End::Loss,
                   facts.hudSeconds, f});
  }
  return out;
}

bool fileReplay(const fs::path& dir, const replay::Replay& replay, std::string_view bytes, bool keepEvery,
                std::string& error) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) {
    error = "cannot make " + dir.string() + ": " + ec.message();
    return false;
  }
  fs::path file = dir / ((keepEvery ? seedName(replay) : shelfName(dir, replay)) + kReplayExtension);
  if (!writeAtomically(file, bytes, error)) return false;
  if (!keepEvery) pruneShelf(dir);
  return true;
}

void pruneShelf(const fs::path& dir) {
  std::error_code ec;
  std::vector<fs::path> files = shelfFiles(dir);
  std::map<int, std::pair<int, fs::path>> bestWin;         // difficulty -> (seconds, file)
  for (const fs::path& f : files) {
    auto read = replay::readFile(f);
    if (!read.replay) continue;
    GameFacts facts = factsOf(read.replay->setup, read.replay->result);
    if (!facts.finished || !facts.win) continue;
    auto it = bestWin.find(facts.difficulty);
    // Going from the newest, an equal time found later is older: the first to get there keeps it.
    if (it == bestWin.end() || facts.hudSeconds <= it->second.first) bestWin[facts.difficulty] = {facts.hudSeconds, f};
  }
  for (std::size_t i = kShelfSize; i < files.size(); ++i) {
    bool best = std::any_of(bestWin.begin(), bestWin.end(), [&](const auto& b) { return b.second.second == files[i]; });
    if (!best && !fs::remove(files[i], ec)) log::warning("replay: cannot remove " + files[i].string() + ": " + ec.message());
  }
}

}  // namespace hp::scenes
