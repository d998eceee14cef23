#pragma once
// The service suite's fixture: the real hallpass-services binary on a free loopback port, over SQLite
// in a temp dir or a throwaway PostgreSQL cluster this test binary starts once, with a stand-in for
// the game's replay verifier (stand_in_verifier.sh) whose answer each test's replay spells out.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace hp::test {

using nlohmann::json;

enum class Backend { Sqlite, Postgresql };

// A PostgreSQL cluster for the whole test binary, started at its first use and stopped at exit.
class PgCluster {
 public:
  // Null (with `why`) when this machine has no PostgreSQL server binaries.
  static PgCluster* get(std::string& why);
  // A URL of a fresh, empty database of its own.
  std::string freshDatabase();
  void stop();

 private:
  PgCluster() = default;
  std::string start();

  TempDir dir_;
  int port_ = 0;
  int databases_ = 0;
  bool running_ = false;
};

// One run of hallpass-services; killed (if still running) when it goes.
class ServiceProcess {
 public:
  ServiceProcess(const std::vector<std::string>& args, const std::vector<std::string>& env = {});
  ~ServiceProcess();
  ServiceProcess(const ServiceProcess&) = delete;
  ServiceProcess& operator=(const ServiceProcess&) = delete;

  bool up() const { return port_ > 0; }
  int port() const { return port_; }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // SIGTERM and wait; SIGKILL and wait. Both return the exit status as waitpid gave it.
  int stop() { return end(SIGTERM); }
  int killNow() { return end(SIGKILL); }
  std::string errors() const;  // what it wrote to stderr

 private:
  int end(int signal);

  pid_t pid_ = -1;
  int port_ = -1;
  std::string errFile_;
};

struct Answer {
  int status = 0;  // 0: no answer at all
  json body;
};

struct Player {
  std::string id, token;
  std::string auth() const { return "Bearer " + id + ":" + token; }
};

class ServiceTest : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override;

  // Starts (or restarts) the service on this test's database.
  std::unique_ptr<ServiceProcess> start(std::vector<std::string> extra = {}, const std::vector<std::string>& env = {});
  Answer call(const std::string& method, const std::string& path, const std::optional<Player>& who = std::nullopt,
              const std::string& body = "");
  // A new player with random id and token, signed in.
  Player signUp(const std::string& name);
  std::string requestId();
  // Submits to a board; with a replay for time boards.
  Answer submit(const Player& p, const std::string& board, long long score, const std::string& replay = "",
                const std::string& request = "");
  // Asks for the submission's state until it leaves the queue (or `patience` passes).
  json settled(const Player& p, const std::string& submission,
               std::chrono::seconds patience = std::chrono::seconds(20));

  TempDir dir;
  std::string game = HP_STAND_IN_VERIFIER;  // the service's --game
  std::string db;  // the --db of this test
  std::unique_ptr<ServiceProcess> service;
};

// The stand-in verifier's replay: it sleeps `pause` seconds, prints `answer` and exits with `code`.
std::string standInReplay(int code, const std::string& answer, int pause = 0);
// The answer the game gives on a replay that reached its recorded result.
json gameAnswer(const std::string& difficulty, bool win, double hudSeconds, bool match = true);
std::string base64(const std::string& bytes);
// Runs one statement on a PostgreSQL database; `first` gets the first column of the first row.
bool runSql(const std::string& url, const std::string& sql, std::string* first = nullptr);

}  // namespace hp::test
