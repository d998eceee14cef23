#pragma once
// A stand-in for the online game service on 127.0.0.1, where the platform's service stands: its API
// (players, unlocks, scores kept once per request id, top and around), its state in memory, and a
// record of what came, for tests of the game's side. It verifies no replay: a time counts at once.
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/gameservices/catalog.h"
#include "tests/support/loopback_server.h"

namespace hp::test {

class ServicesStub {
 public:
  struct Score {
    std::string request, player, board;
    std::int64_t score = 0;
    std::string replay;  // as sent, base64
  };

  explicit ServicesStub(gameservices::Catalog catalog);

  std::string url() const { return server.url(); }
  // "POST /v1/scores", ... in arrival order, answered or not.
  std::vector<std::string> requests() const;
  // How many requests carried this request id (header X-Request-Id).
  int received(const std::string& requestId) const;
  std::vector<Score> scores() const;
  std::set<std::string> unlocked(const std::string& player) const;
  std::map<std::string, std::string> players() const;  // id -> token
  // Another player's score, for the leaderboards.
  void addScore(const std::string& board, const std::string& player, const std::string& name, std::int64_t score);
  // Every request is answered with this status (0: as the API says).
  void answerAll(int status) { forcedStatus_ = status; }
  // The next request for `path` is carried out, but its answer waits this long (past the client's
  // timeout, it is lost).
  void delayNextAnswer(const std::string& path, int ms);

  LoopbackServer server;

 private:
  void handle(const httplib::Request& req, httplib::Response& res);
  // The caller's player id, or empty (and a 401 answer) when the header names nobody we know.
  std::string authorise(const httplib::Request& req, httplib::Response& res) const;
  std::vector<std::pair<std::string, std::int64_t>> standings(const std::string& board) const;
  std::string board(const httplib::Request& req, const char* suffix) const;

  gameservices::Catalog catalog_;
  std::atomic<int> forcedStatus_{0};
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
  std::map<std::string, int> ids_;
  std::map<std::string, std::pair<std::string, std::string>> players_;  // id -> token, name
  std::map<std::string, std::map<std::string, std::int64_t>> unlocked_;
  std::vector<Score> scores_;
  std::string delayedPath_;
  int delayMs_ = 0;
};

}  // namespace hp::test
