/*
 * Answers the game's HTTP requests out of maps and lists in memory, which a test can seed and read
 * back. The server hands each request to handle, which logs it, applies a forced status or a
 * pending delay, then picks a branch by method and path. Registering a player comes before
 * authorise, because the later branches need a known player. One mutex guards the maps and lists:
 * handle and the public accessors lock it, while the private helpers rely on handle holding it.
 */
#include "tests/support/services_stub.h"

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

namespace hp::test {

using nlohmann::json;

namespace {

void reply(httplib::Response& res, int status, const json& body) {
  res.status = status;
  res.set_content(body.dump(), "application/json");
}

void refuse(httplib::Response& res, int status, const std::string& why) { reply(res, status, {{"error", why}}); }

}  // namespace

ServicesStub::ServicesStub(gameservices::Catalog catalog) : catalog_(std::move(catalog)) {
  server.setHandler([this](const httplib::Request& req, httplib::Response& res) { handle(req, res); });
}

std::vector<std::string> ServicesStub::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

// Counts arrivals, refused ones included, so a request sent and then retried once under the same
// id gives 2.
int ServicesStub::received(const std::string& requestId) const {
  std::lock_guard lock(mutex_);
  auto it = ids_.find(requestId);
  return it == ids_.end() ? 0 : it->second;
}

std::vector<ServicesStub::Score> ServicesStub::scores() const {
  std::lock_guard lock(mutex_);
  return scores_;
}

std::set<std::string> ServicesStub::unlocked(const std::string& player) const {
  std::lock_guard lock(mutex_);
  std::set<std::string> out;
  if (auto it = unlocked_.find(player); it != unlocked_.end())
    for (const auto& [id, at] : it->second) out.insert(id);
  return out;
}

std::map<std::string, std::string> ServicesStub::players() const {
  std::lock_guard lock(mutex_);
  std::map<std::string, std::string> out;
  for (const auto& [id, p] : players_) out[id] = p.first;
  return out;
}

// Stores the score without the checks a posted one goes through. A known player keeps the name
// already held, and the first score stored gets the request id seed-0.
void ServicesStub::addScore(const std::string& board, const std::string& player, const std::string& name, std::int64_t score) {
  std::lock_guard lock(mutex_);
  players_.try_emplace(player, std::string(64, '0'), name);
  scores_.push_back({"seed-" + std::to_string(scores_.size()), player, board, score, {}});
}

void ServicesStub::delayNextAnswer(const std::string& path, int ms) {
  std::lock_guard lock(mutex_);
  delayedPath_ = path;
  delayMs_ = ms;
}

// Splits at the first colon: "Bearer p1:abc" skips 7 characters, takes p1 as the player and
// compares abc with the stored token. It must not lock, as handle already holds the mutex.
std::string ServicesStub::authorise(const httplib::Request& req, httplib::Response& res) const {
  std::string auth = req.get_header_value("Authorization");
  auto colon = auth.find(':');
  if (auth.rfind("Bearer ", 0) == 0 && colon != std::string::npos) {
    std::string player = auth.substr(7, colon - 7);
    auto it = players_.find(player);
    if (it != players_.end() && it->second.first == auth.substr(colon + 1)) return player;
  }
  refuse(res, 401, "unknown player or wrong token");
  return {};
}

// Keeps each player's best score, the catalog entry's beats deciding which of two wins, then sorts
// best first. The board must be a catalog id; handle passes only ids that board() returned.
std::vector<std::pair<std::string, std::int64_t>> ServicesStub::standings(const std::string& board) const {
  auto it = std::find_if(catalog_.leaderboards.begin(), catalog_.leaderboards.end(), [&](auto& l) { return l.id == board; });
  std::map<std::string, std::int64_t> best;
  for (const auto& s : scores_)
    if (s.board == board && (!best.count(s.player) || it->beats(s.score, best[s.player]))) best[s.player] = s.score;
  std::vector<std::pair<std::string, std::int64_t>> out(best.begin(), best.end());
  // The list starts in player id order, so the stable sort leaves tied players in that order.
  std::stable_sort(out.begin(), out.end(), [&](auto& a, auto& b) { return it->beats(a.second, b.second); });
  return out;
}

// Gives an empty id when the path doesn't fit or the catalog lacks the board, so handle tries its
// next branch. For /v1/leaderboards/b1/top the id takes 23 - 17 - 4 = 2 characters.
std::string ServicesStub::board(const httplib::Request& req, const char* suffix) const {
  const std::string prefix = "/v1/leaderboards/";
  if (req.path.rfind(prefix, 0) != 0 || !req.path.ends_with(suffix)) return {};
  std::string id = req.path.substr(prefix.size(), req.path.size() - prefix.size() - std::string(suffix).size());
  for (const auto& l : catalog_.leaderboards)
    if (l.id == id) return id;
  return {};
}

void ServicesStub::handle(const httplib::Request& req, httplib::Response& res) {
  int delay = 0;
  {
    std::lock_guard lock(mutex_);
    // Logged before any refusal, so requests() and received() also see calls that a forced status
    // turns away.
    requests_.push_back(req.method + " " + req.path);
    if (req.has_header("X-Request-Id")) ++ids_[req.get_header_value("X-Request-Id")];
    if (forcedStatus_ != 0) return refuse(res, forcedStatus_, "answering every request so");
    // The swap leaves 0 behind and the path is cleared, so a delay is used once. A forced status
    // returns above and leaves it pending.
    if (req.path == delayedPath_) std::swap(delay, delayMs_), delayedPath_.clear();
    // Malformed JSON gives a discarded value instead of an exception, and is_object below rejects
    // it for a new player.
    json in = json::parse(req.body.empty() ? "{}" : req.body, nullptr, false);
    if (req.method == "POST" && req.path == "/v1/players") {
      if (!in.is_object() || !in["player"].is_string() || !in["token"].is_string()) return refuse(res, 400, "bad player");
      // try_emplace leaves a known player untouched: the same token gets 200, a different one 401,
      // and a new player 201.
      auto [it, added] = players_.try_emplace(in["player"], in["token"], in.value("name", ""));
      if (!added && it->second.first != in["token"]) return refuse(res, 401, "unknown player or wrong token");
      reply(res, added ? 201 : 200, {{"player", in["player"]}});
    } else if (std::string player = authorise(req, res); player.empty()) {
      return;
    } else if (req.method == "GET" && req.path == "/v1/achievements") {
      json list = json::array();
      for (const auto& a : catalog_.achievements) {
        auto& mine = unlocked_[player];
        // A null unlocked_at marks an achievement the player has not unlocked.
        list.push_back({{"id", a.id}, {"unlocked_at", mine.count(a.id) ? json(mine[a.id]) : json()}});
      }
      reply(res, 200, {{"achievements", list}});
    } else if (req.method == "POST" && req.path.rfind("/v1/achievements/", 0) == 0 && req.path.ends_with("/unlock")) {
      std::string id = req.path.substr(17, req.path.size() - 17 - 7);
      if (std::none_of(catalog_.achievements.begin(), catalog_.achievements.end(), [&](auto& a) { return a.id == id; }))
        return refuse(res, 404, "unknown achievement");
      // The time uses the count before insertion: a player's first unlock gets 1700000000, the
      // second 1700000001. A repeat keeps its first time and reports already as true.
      auto [it, added] = unlocked_[player].try_emplace(id, std::int64_t(1700000000 + unlocked_[player].size()));
      reply(res, 200, {{"achievement", id}, {"unlocked_at", it->second}, {"already", !added}});
    } else if (req.method == "POST" && req.path == "/v1/scores") {
      std::string request = in.value("request", ""), boardId = in.value("leaderboard", "");
      auto l = std::find_if(catalog_.leaderboards.begin(), catalog_.leaderboards.end(), [&](auto& b) { return b.id == boardId; });
      if (l == catalog_.leaderboards.end()) return refuse(res, 404, "unknown leaderboard");
      bool time = l->format == gameservices::ScoreFormat::Time;
      if (time && !in.contains("replay")) return refuse(res, 400, "a time needs the replay of its game");
      // A resend by the same player under the same request id adds no second score, whatever its
      // board or value.
      auto same = std::find_if(scores_.begin(), scores_.end(), [&](auto& s) { return s.player == player && s.request == request; });
      if (same == scores_.end()) scores_.push_back({request, player, boardId, in.value("score", std::int64_t(0)), in.value("replay", "")});
      reply(res, same == scores_.end() && time ? 202 : 200, {{"submission", "s-" + request}, {"state", time ? "queued" : "accepted"}});
    } else if (std::string id = board(req, "/top"); !id.empty()) {
      json list = json::array();
      auto all = standings(id);
      for (std::size_t i = 0; i < all.size() && i < std::size_t(std::stoi(req.get_param_value("n"))); ++i)
        list.push_back({{"rank", i + 1}, {"player", all[i].first}, {"name", players_[all[i].first].second}, {"score", all[i].second}});
      reply(res, 200, {{"leaderboard", id}, {"entries", list}});
    } else if (std::string id = board(req, "/around"); !id.empty()) {
      // Lists only the caller's own row, ranked within the full standings, or nothing when the
      // caller has no score there.
      json list = json::array();
      auto all = standings(id);
      for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i].first == player) list.push_back({{"rank", i + 1}, {"player", player}, {"name", players_[player].second}, {"score", all[i].second}});
      reply(res, 200, {{"leaderboard", id}, {"entries", list}});
    } else {
      return refuse(res, 404, "no such request");
    }
  }
  // The lock is released by now, so other requests and the accessors aren't held up while this
  // answer waits.
  if (delay) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
}

}  // namespace hp::test
