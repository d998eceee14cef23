/*
 * Answers the service's HTTP requests: mountApi binds each path to a Routes method wrapped by
 * guarded. A method checks its input, asks the store and writes the result with answer. A failed
 * check throws a Refusal, which guarded turns into a status and an error body. Methods that act
 * for a player go through caller, which charges the rate limit and checks the token. Routes holds
 * only a reference to the ApiContext, shared by the server's threads, so the context must outlive
 * the serving.
 */
#include "server/api.h"

#include <chrono>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "server/crypto.h"

namespace hp::services {
namespace {

using nlohmann::json;
using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

// One text for both causes, so the reply does not tell which of them it was.
constexpr const char* kWrongToken = "unknown player or wrong token";

// A refusal the request brought on itself: its status and one line.
struct Refusal {
  int status;
  std::string error;
};

void answer(httplib::Response& res, int status, const json& body) {
  res.status = status;
  res.set_content(body.dump(), "application/json");
}

// Unix time in whole seconds, the unit of the times handed to the store.
std::int64_t now() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Uppercase is refused, so a value has one spelling and can be compared as plain text.
bool lowerHex(const std::string& s, std::size_t length) {
  return s.size() == length && std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// 1 to 32 characters of UTF-8 (the parser has checked it is valid), none of them a control character.
bool goodName(const std::string& s) {
  // Counts code points, not bytes: continuation bytes look like 10xxxxxx and are skipped, so "é"
  // (C3 A9) counts as one character.
  std::size_t chars = 0;
  for (unsigned char c : s) {
    if (c < 0x20 || c == 0x7f) return false;
    if ((c & 0xC0) != 0x80) ++chars;
  }
  return chars >= 1 && chars <= 32;
}

json body(const httplib::Request& req) {
  // With exceptions turned off the parser returns a discarded value for bad input, which becomes a
  // 400 here instead of ending as a 500 in guarded.
  auto j = json::parse(req.body, nullptr, false);
  if (j.is_discarded()) throw Refusal{400, "the body is not JSON"};
  if (!j.is_object()) throw Refusal{400, "the body must be a JSON object"};
  return j;
}

std::string text(const json& j, const char* field) {
  auto it = j.find(field);
  if (it == j.end()) throw Refusal{400, std::string("missing field \"") + field + "\""};
  if (!it->is_string()) throw Refusal{400, std::string("\"") + field + "\" must be a string"};
  return it->get<std::string>();
}

std::int64_t wholeNumber(const json& j, const char* field) {
  auto it = j.find(field);
  if (it == j.end()) throw Refusal{400, std::string("missing field \"") + field + "\""};
  // The parser keeps non-negative integers as unsigned, so they need a range check before the
  // conversion: 2^63 is refused, 2^63-1 passes. Negative ones take the next branch. A number
  // written as 5.0 is floating point and matches neither.
  if (it->is_number_unsigned() && it->get<std::uint64_t>() <= std::uint64_t(INT64_MAX)) return std::int64_t(it->get<std::uint64_t>());
  if (it->is_number_integer() && !it->is_number_unsigned()) return it->get<std::int64_t>();
  throw Refusal{400, std::string("\"") + field + "\" must be a whole number from -2^63 to 2^63-1"};
}

// The query's n: a whole number in 1..100, `fallback` when absent.
std::int64_t count(const httplib::Request& req, std::int64_t fallback) {
  if (!req.has_param("n")) return fallback;
  const std::string n = req.get_param_value("n");
  // The tests run left to right, so stoi sees only one to three digits and can neither throw nor
  // overflow: "1000" fails on length, "0" on range, and "007" passes as 7.
  if (n.empty() || n.size() > 3 || !std::all_of(n.begin(), n.end(), ::isdigit) || std::stoi(n) < 1 || std::stoi(n) > 100)
    throw Refusal{400, "n must be a whole number from 1 to 100"};
  return std::stoll(n);
}

json entries(const std::string& board, const std::vector<Entry>& list) {
  // Made an array explicitly, so an empty board gives [] and not null.
  json out = json::array();
  for (auto& e : list) out.push_back({{"rank", e.rank}, {"player", e.player}, {"name", e.name}, {"score", e.score}});
  return {{"leaderboard", board}, {"entries", out}};
}

json submissionJson(const Submission& s) {
  json j{{"submission", s.id}, {"state", s.state}};
  if (s.state == "rejected") j["reason"] = s.reason;
  return j;
}

class Routes {
 public:
  explicit Routes(ApiContext& c) : c_(c) {}

  // Needs no token and is not rate limited. The queue length is read from the store on each call.
  void health(const httplib::Request&, httplib::Response& res) {
    answer(res, 200, {{"ok", true}, {"database", c_.database}, {"queued", c_.store.waiting()}, {"build", c_.build}});
  }

  void signIn(const httplib::Request& req, httplib::Response& res) {
    // Charged to the address, as no player is proven yet, and before the body is parsed, so a
    // refused request costs little.
    limit(req.remote_addr);
    auto j = body(req);
    std::string player = text(j, "player"), token = text(j, "token"), name = text(j, "name");
    if (!lowerHex(player, 32)) throw Refusal{400, "\"player\" must be 32 lowercase hex digits"};
    if (!lowerHex(token, 64)) throw Refusal{400, "\"token\" must be 64 lowercase hex digits"};
    if (!goodName(name)) throw Refusal{400, "\"name\" must be 1 to 32 characters, none of them a control character"};
    // Only the token's hash is passed on; the token itself goes no further than this method.
    auto outcome = c_.store.signIn(player, sha256Hex(token), name, now());
    if (outcome == SignIn::WrongToken) throw Refusal{401, kWrongToken};
    answer(res, outcome == SignIn::Created ? 201 : 200, {{"player", player}});
  }

  void achievements(const httplib::Request& req, httplib::Response& res) {
    auto unlocked = c_.store.unlocked(caller(req));
    json list = json::array();
    // Walks the catalog rather than the store's rows: the reply keeps the catalog's order, locked
    // achievements appear with a null time, and a stored id the catalog lacks is left out.
    for (auto& id : c_.catalog.achievements) {
      auto it = unlocked.find(id);
      list.push_back({{"id", id}, {"unlocked_at", it == unlocked.end() ? json(nullptr) : json(it->second)}});
    }
    answer(res, 200, {{"achievements", list}});
  }

  void unlock(const httplib::Request& req, httplib::Response& res) {
    auto player = caller(req);
    const std::string id = req.matches[1];
    // The id is free text from the path, so it is checked before the store can record it.
    if (!c_.catalog.hasAchievement(id)) throw Refusal{404, "unknown achievement"};
    auto u = c_.store.unlock(player, id, now());
    answer(res, 200, {{"achievement", id}, {"unlocked_at", u.at}, {"already", u.already}});
  }

  // The checks come first, so a refused request leaves no submission behind. A fresh score on a
  // time board wakes the workers and is answered 202, as its replay is still to be verified; other
  // accepted requests get 200 with the submission's state.
  void submit(const httplib::Request& req, httplib::Response& res) {
    auto player = caller(req);
    auto j = body(req);
    std::string request = text(j, "request"), boardId = text(j, "leaderboard");
    std::int64_t score = wholeNumber(j, "score");
    if (!lowerHex(request, 32)) throw Refusal{400, "\"request\" must be 32 lowercase hex digits"};
    const Board* board = c_.catalog.board(boardId);
    if (!board) throw Refusal{404, "unknown leaderboard"};
    // A missing replay and an empty one are treated alike: checkReplay refuses both for a time
    // board, and a count board accepts both.
    std::string replay = j.contains("replay") ? text(j, "replay") : "";
    if (board->timed()) checkReplay(replay, score);
    else if (!replay.empty()) throw Refusal{400, "a count leaderboard takes no replay"};
    auto s = c_.store.submit(player, request, board->board, score, replay, now());
    if (s.fresh && board->timed()) c_.workers.wake();
    answer(res, s.fresh && board->timed() ? 202 : 200, submissionJson(s.submission));
  }

  void submission(const httplib::Request& req, httplib::Response& res) {
    auto s = c_.store.submission(req.matches[1], caller(req));
    if (!s) throw Refusal{404, "no such submission of yours"};
    answer(res, 200, submissionJson(*s));
  }

  void leaderboard(const httplib::Request& req, httplib::Response& res) {
    auto player = caller(req);
    const std::string id = req.matches[1];
    const Board* board = c_.catalog.board(id);
    if (!board) throw Refusal{404, "unknown leaderboard"};
    // The route's pattern lets only "top" or "around" through, so anything else here means
    // "around".
    bool top = req.matches[2] == "top";
    auto n = count(req, top ? 10 : 5);
    answer(res, 200, entries(id, top ? c_.store.top(board->board, n) : c_.store.around(board->board, player, n)));
  }

 private:
  // Addresses and player ids are keys of the same limiter.
  void limit(const std::string& who) {
    if (!c_.rateLimit.allow(who)) throw Refusal{429, "too many requests: slow down"};
  }

  // The signed-in player of "Authorization: Bearer <player>:<token>".
  std::string caller(const httplib::Request& req) {
    const std::string header = req.get_header_value("Authorization");
    const std::string scheme = "Bearer ";
    std::string player, token;
    // A header without the scheme or the colon leaves both strings empty, and the lowerHex test
    // below then refuses it.
    if (header.rfind(scheme, 0) == 0) {
      auto colon = header.find(':', scheme.size());
      if (colon != std::string::npos) player = header.substr(scheme.size(), colon - scheme.size()), token = header.substr(colon + 1);
    }
    if (!lowerHex(player, 32) || !lowerHex(token, 64)) {
      // Malformed credentials name no player, so they count against the address. Well-formed ones
      // count against the player they name, before the store is read.
      limit(req.remote_addr);
      throw Refusal{401, kWrongToken};
    }
    limit(player);
    // The 64 dashes used for an unknown player are as long as a real hash, so the comparison runs
    // in full, and no hex digest can equal them.
    auto stored = c_.store.tokenHash(player);
    // Hashed whether or not the player is known, so the answer takes as long either way.
    bool match = sameSecret(sha256Hex(token), stored.value_or(std::string(64, '-')));
    if (!stored || !match) throw Refusal{401, kWrongToken};
    return player;
  }

  static void checkReplay(const std::string& replay, std::int64_t score) {
    if (replay.empty()) throw Refusal{400, "a time leaderboard needs the game's replay"};
    // Tested before decoding, so an oversized text is never decoded. The limit of 262144 bytes
    // needs 87382 groups, or 349528 characters. Those groups can hold 262146 bytes, two too many,
    // which is why the decoded size is tested again below.
    if (replay.size() > (kMaxReplayBytes + 2) / 3 * 4)
      throw Refusal{413, "the replay is larger than " + std::to_string(kMaxReplayBytes / 1024) + " KiB"};
    auto bytes = base64Decode(replay);
    if (!bytes || bytes->empty()) throw Refusal{400, "\"replay\" must be base64"};
    if (bytes->size() > kMaxReplayBytes)
      throw Refusal{413, "the replay is larger than " + std::to_string(kMaxReplayBytes / 1024) + " KiB"};
    if (score < 0) throw Refusal{400, "a time cannot be negative"};
  }

  ApiContext& c_;
};

// Every refusal and failure as its JSON error; the database's own words go to the log only.
Handler guarded(Routes& routes, void (Routes::*route)(const httplib::Request&, httplib::Response&)) {
  // Holds Routes by reference; mountApi arranges for it to stay alive.
  return [&routes, route](const httplib::Request& req, httplib::Response& res) {
    try {
      (routes.*route)(req, res);
    } catch (const Refusal& r) {
      // Refusal is not a std::exception, so it is told to the client here and never reaches the
      // logging branches below.
      answer(res, r.status, {{"error", r.error}});
      if (r.status == 429) res.set_header("Retry-After", "1");
    } catch (const DatabaseError& e) {
      hp::log::error(std::string("database: ") + e.what());
      answer(res, 503, {{"error", "the database is unavailable; try again later"}});
    } catch (const std::exception& e) {
      // The path is the client's own text, so it passes through outsideText on its way to the log.
      hp::log::error(std::string("request ") + req.method + " " + outsideText(req.path) + " failed: " + e.what());
      answer(res, 500, {{"error", "internal error"}});
    }
  };
}

std::string statusLine(int status) {
  switch (status) {
    case 400: return "bad request";
    case 404: return "no such resource";
    case 405: return "method not allowed";
    case 413: return "the request body is larger than " + std::to_string(kMaxBodyBytes / 1024) + " KiB";
    default: return "request failed";
  }
}

}  // namespace

void mountApi(httplib::Server& server, ApiContext& context) {
  // The largest replay in base64 (349528 characters) has to fit in a body (524288 bytes) with its
  // other fields, or the library would turn it away before checkReplay saw it.
  static_assert(kMaxBodyBytes > (kMaxReplayBytes + 2) / 3 * 4);
  // The handlers keep only a reference to this object. The copy of the pointer captured by the
  // error handler is what keeps it alive, so that capture must stay even though the lambda never
  // uses it.
  auto routes = std::make_shared<Routes>(context);
  Routes& r = *routes;
  server.set_payload_max_length(kMaxBodyBytes);
  server.Get("/v1/health", guarded(r, &Routes::health));
  server.Post("/v1/players", guarded(r, &Routes::signIn));
  server.Get("/v1/achievements", guarded(r, &Routes::achievements));
  server.Post(R"(/v1/achievements/([^/]+)/unlock)", guarded(r, &Routes::unlock));
  server.Post("/v1/scores", guarded(r, &Routes::submit));
  server.Get(R"(/v1/submissions/([^/]+))", guarded(r, &Routes::submission));
  server.Get(R"(/v1/leaderboards/([^/]+)/(top|around))", guarded(r, &Routes::leaderboard));
  // What no route answered (an unknown path, a body too large) still gets its JSON error.
  server.set_error_handler([routes](const httplib::Request&, httplib::Response& res) {
    if (res.body.empty()) res.set_content(json{{"error", statusLine(res.status)}}.dump(), "application/json");
  });
}

}  // namespace hp::services
