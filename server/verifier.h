#pragma once
// Re-runs a submitted replay with the game binary (`GAME --verify-replay FILE`) in a child process:
// the game's engine is one per process, and a replay that crashes the game takes only the child down.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace hp::services {

struct ChildRun {
  bool started = false;   // false: the program could not be run at all
  bool timedOut = false;  // killed at the time limit
  int exitCode = -1;      // -1 when it ended on a signal
  int signal = 0;
  std::string out;  // its standard output, up to a cap
};

// Runs `program args…` with no input and its errors thrown away, and kills it (and anything it
// started) once `limit` has passed. It dies with the service too.
ChildRun runChild(const std::string& program, const std::vector<std::string>& args, std::chrono::milliseconds limit);

// What the service expects of a replay on a board: the game's difficulty and the score sent with it.
struct Claim {
  std::string difficulty;  // "easy", "normal" or "hard"
  std::int64_t score = 0;
  std::string build;  // the build this service verifies with; empty when unknown
};

struct Verdict {
  enum class Outcome { Accept, Reject, Retry } outcome = Outcome::Reject;
  std::string reason;  // one line for the submitter (Reject) or the service's log (Retry)
};

// The score the game sends for a game that lasted `hudSeconds` on its HUD.
std::int64_t scoreOfTime(double hudSeconds);

// Reads the verifier's answer: accepted only for a replay that reached its recorded win on the claimed
// difficulty, whose time is the claimed score.
Verdict judge(const ChildRun& run, const Claim& claim, std::chrono::milliseconds limit);

class Verifier {
 public:
  Verifier(std::string game, std::filesystem::path dataRoot, std::filesystem::path workDir,
           std::chrono::milliseconds limit)
      : game_(std::move(game)), dataRoot_(std::move(dataRoot)), workDir_(std::move(workDir)), limit_(limit) {}

  // The game's build id (`GAME --build-id`); empty when it does not answer with one.
  std::string buildId() const;
  // Writes the replay to a file of its own, runs the game on it and judges the answer.
  Verdict verify(const std::string& name, const std::string& replay, const Claim& claim) const;

 private:
  std::string game_;
  std::filesystem::path dataRoot_;
  std::filesystem::path workDir_;
  std::chrono::milliseconds limit_;
};

}  // namespace hp::services
