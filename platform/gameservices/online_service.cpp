/*
 * Moves one player's submissions and screen reads between the game and an HTTP service. A
 * submission passes through keep() into the settings store and outbox_; pump() then delivers
 * finished answers, and step() picks the next request. Registration comes first, then the front of
 * the outbox, one request at a time, and screen reads go out only when neither of those may. The
 * callbacks given to worker_ change the shared flags registered_, registering_, sending_ and
 * blocked_, and failures set retryAt_, which holds back the next try. quitting() drives the same
 * sending code against a deadline instead of frames.
 */
#include "platform/gameservices/online_service.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <utility>

#include "engine/core/log.h"

namespace hp::gameservices {

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

// 1 MiB; request() sets it as keepBody on every request.
constexpr std::size_t kLongestAnswer = 1 << 20;

// Packs three bytes into 24 bits and writes them as four 6-bit digits, padding a short last group
// with '='. For "Ma", n is 0x4D6100, whose digits 19, 22 and 4 give "TWE=". The reserved size
// rounds up to whole groups: 4 bytes need (4 + 2) / 3 * 4 = 8 characters.
std::string base64(std::string_view in) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((in.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < in.size(); i += 3) {
    // Without the cast to an unsigned byte, a char of 0x80 or above could be negative and its sign
    // bits would spill over the whole of n.
    std::uint32_t n = std::uint32_t(std::uint8_t(in[i])) << 16;
    if (i + 1 < in.size()) n |= std::uint32_t(std::uint8_t(in[i + 1])) << 8;
    if (i + 2 < in.size()) n |= std::uint8_t(in[i + 2]);
    out += kDigits[(n >> 18) & 63];
    out += kDigits[(n >> 12) & 63];
    out += i + 1 < in.size() ? kDigits[(n >> 6) & 63] : '=';
    out += i + 2 < in.size() ? kDigits[n & 63] : '=';
  }
  return out;
}

// The answer's JSON object; an empty object when it is none.
json body(const net::HttpResponse& r) {
  // With exceptions turned off, text that is not JSON gives a discarded value, which is no object
  // and so becomes {} below.
  json j = json::parse(r.body, nullptr, false);
  return j.is_object() ? j : json::object();
}

// A missing field, one of another type, or a j that is no object at all gives an empty string, so
// callers can read untrusted or damaged JSON without checking it first.
std::string text(const json& j, const char* field) {
  auto it = j.find(field);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool flag(const json& j, const char* field) {
  auto it = j.find(field);
  return it != j.end() && it->is_boolean() && it->get<bool>();
}

// "HTTP 404: unknown board", or what kept the answer from coming.
std::string why(const net::HttpResponse& r) {
  if (!r.error.empty()) return r.error;
  std::string error = text(body(r), "error");
  return "HTTP " + std::to_string(r.status) + (error.empty() ? "" : ": " + outsideText(error));
}

// Whether trying again later may go better: nothing came, the service is overloaded or broken.
bool retryable(const net::HttpResponse& r) { return !r.error.empty() || r.status == 429 || r.status >= 500 || r.status < 200; }

// Skips list items without a whole-number rank and score instead of failing the whole list. The
// contains() tests must come first, because reading a missing key of a const object is undefined.
// A missing player or name just becomes empty.
std::vector<RankedEntry> entries(const json& j) {
  std::vector<RankedEntry> out;
  auto list = j.find("entries");
  if (list == j.end() || !list->is_array()) return out;
  for (const auto& e : *list) {
    if (!e.is_object() || !e.contains("rank") || !e["rank"].is_number_integer() || !e.contains("score") ||
        !e["score"].is_number_integer())
      continue;
    out.push_back({e["rank"].get<int>(), text(e, "player"), text(e, "name"), e["score"].get<std::int64_t>()});
  }
  return out;
}

// The zero padding makes the store's text order the same as the number order: 2 becomes "00000002"
// and sorts before "00000010", where "2" would sort after "10". loadOutbox() relies on this to
// restore the sending order.
std::string outboxKey(int seq) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%08d", seq);
  return OnlineService::kOutboxPrefix + std::string(digits);
}

}  // namespace

// Trailing slashes of the url are cut because every path added to it starts with one. A loaded
// identity makes the player signed in, but registered_ stays false, so the first request
// sendNext() makes is the registration.
OnlineService::OnlineService(Catalog catalog, Options options, Prefs& store)
    : GameService(std::move(catalog)), options_(std::move(options)), store_(store), worker_(options_.timeouts) {
  while (!options_.url.empty() && options_.url.back() == '/') options_.url.pop_back();
  std::string error;
  if (!options_.identityFile.empty()) identity_ = loadIdentity(options_.identityFile, error);
  if (!error.empty()) log::warning("game services: " + error + "; the next sign-in makes a new player");
  signedIn_ = identity_.has_value();
  loadOutbox();
}

OnlineService::~OnlineService() = default;

// The keys are sorted, so the walk starts at the first key not below the prefix and ends at the
// first without it. A value that is no string or no JSON object leaves the fields empty and so
// counts as bad.
void OnlineService::loadOutbox() {
  const std::string prefix = kOutboxPrefix;
  // Collected here and deleted after the loop, so that the walk never deletes the entry its
  // iterator stands on.
  std::vector<std::string> bad;
  for (auto it = store_.values().lower_bound(prefix); it != store_.values().end() && it->first.starts_with(prefix); ++it) {
    const auto* value = std::get_if<std::string>(&it->second);
    json j = value ? json::parse(*value, nullptr, false) : json();
    Item item{std::atoi(it->first.c_str() + prefix.size()), text(j, "request"), text(j, "path"), text(j, "body"),
              text(j, "what"), flag(j, "achievement")};
    if (item.seq <= 0 || item.request.empty() || !item.path.starts_with("/v1/")) bad.push_back(it->first);
    else outbox_.push_back(std::move(item));
  }
  for (const auto& key : bad) {
    log::warning("game services: dropped the unreadable outbox item \"" + key + "\"");
    store_.deleteKey(key);
  }
}

// Three ways out: already signed in answers true, no identity or a registration under way answers
// false, and otherwise the callback waits in signInDone_ for onRegistered(). A second call during
// registration fails without replacing the first caller's callback.
void OnlineService::signIn(SignInDone done) {
  if (signedIn_) {
    answer([done = std::move(done)] { done(true); });
    return;
  }
  std::string error;
  // The new identity is only in memory for now; onRegistered() saves it once the service has taken
  // it.
  if (!identity_) identity_ = makeIdentity(error);
  if (!identity_ || registering_) {
    log::warning("game services: sign-in failed: " + (error.empty() ? std::string("a sign-in is already under way") : error));
    answer([done = std::move(done)] { done(false); });
    return;
  }
  signInDone_ = std::move(done);
  registerPlayer();
}

void OnlineService::submitAchievement(std::string_view achievementId, SubmitDone done) {
  const std::string id(achievementId);
  if (!knowsAchievement(id)) log::warning("game services: no achievement \"" + outsideText(id) + "\" in this game");
  // An unknown id leaves the path empty, which keep() turns into a failure.
  keep({0, {}, knowsAchievement(id) ? "/v1/achievements/" + id + "/unlock" : "", {}, "achievement \"" + id + "\"", true},
       std::move(done));
}

// Only a board of the Time format sends the replay; for other formats it is ignored. A Time score
// without one is still kept and sent, after a warning.
void OnlineService::submitScore(std::int64_t score, std::string_view leaderboardId, std::string_view replay, SubmitDone done) {
  const std::string id(leaderboardId);
  const Leaderboard* board = findLeaderboard(id);
  json fields{{"leaderboard", id}, {"score", score}};
  if (!board) {
    log::warning("game services: no leaderboard \"" + outsideText(id) + "\" in this game");
  } else if (board->format == ScoreFormat::Time && replay.empty()) {
    log::warning("game services: no replay of the game behind the score of leaderboard \"" + id +
                 "\": the service will refuse it");
  } else if (board->format == ScoreFormat::Time) {
    // JSON strings must be valid UTF-8 and the replay may hold arbitrary bytes, so it travels as
    // base64.
    fields["replay"] = base64(replay);
  }
  keep({0, {}, board ? "/v1/scores" : "", fields.dump(), "a score of leaderboard \"" + id + "\"", false}, std::move(done));
}

// An empty path is an item of another game's catalog: it fails without being kept.
void OnlineService::keep(Item item, SubmitDone done) {
  // Being signed out or blocked outranks the other reasons: an unknown board gives NotSignedIn
  // while signed out, and ScoreSubmitFailed while signed in. A request id that comes back empty
  // fails the item the same way.
  const ErrorKind failed = item.achievement ? ErrorKind::AchievementSubmitFailed : ErrorKind::ScoreSubmitFailed;
  const ErrorKind refusal = !signedIn_ || blocked_ ? ErrorKind::NotSignedIn : failed;
  if (refusal == ErrorKind::NotSignedIn || item.path.empty() || (item.request = randomHex(16)).empty()) {
    answer([done = std::move(done), refusal] { done(false, refusal); });
    return;
  }
  if (!item.achievement) {
    // A score carries its request id in the body as well as in the header send() adds. The body
    // was dumped by submitScore(), so this parse cannot fail.
    json fields = json::parse(item.body);
    fields["request"] = item.request;
    item.body = fields.dump();
  }
  // The back holds the highest number, so the new item sorts last: after 3 and 4 comes 5. An empty
  // outbox starts again at 1, which no stored item uses by then.
  item.seq = outbox_.empty() ? 1 : outbox_.back().seq + 1;
  store_.setString(outboxKey(item.seq), json{{"request", item.request}, {"path", item.path}, {"body", item.body},
                                             {"what", item.what}, {"achievement", item.achievement}}
                                            .dump());
  // Must come before the next line, which moves the item and its request id away.
  waiting_[item.request] = std::move(done);
  outbox_.push_back(std::move(item));
}

// Removes the front item from both places; the key needs its seq, so the pop comes second.
void OnlineService::drop() {
  store_.deleteKey(outboxKey(outbox_.front().seq));
  outbox_.pop_front();
}

// Answers are delivered first, since they clear sending_ or registering_ and so let step() send
// the next request in the same call.
void OnlineService::pump() {
  worker_.deliver();
  step();
  deliverAnswers();
}

// Our own items go before the screens' reads, so a screen shows the score just sent.
void OnlineService::step() {
  if (!signedIn_ || registering_ || sending_) return;
  if (!sendNext()) read();
}

// False means nothing was sent, because of a refusal, the wait before a retry or an empty outbox;
// step() then turns to the reads. An unconfirmed identity registers even when the outbox is empty.
bool OnlineService::sendNext() {
  if (blocked_ || Clock::now() < retryAt_) return false;
  if (!registered_) registerPlayer();
  else if (!outbox_.empty()) send(outbox_.front());
  else return false;
  return true;
}

// The answers are no longer pumped by frames, so the outbox would stop at the item under way.
void OnlineService::quitting() {
  const auto deadline = Clock::now() + options_.quitBound;
  // sendNext() is called only when neither a registration nor an item is under way, and its false
  // ends the loop. A retryable failure therefore ends it too, since retryAt_ then lies ahead,
  // instead of waiting out the back-off.
  while (registering_ || sending_ || (signedIn_ && !outbox_.empty() && sendNext()))
    if (!worker_.deliverBy(deadline)) break;
  if (!outbox_.empty())
    log::warning("game services: quit before the service took " + std::to_string(outbox_.size()) +
                 " items; they are kept to send at the next launch");
}

void OnlineService::registerPlayer() {
  registering_ = true;
  json player{{"player", identity_->player}, {"token", identity_->token}, {"name", identity_->name}};
  worker_.send(request("POST", "/v1/players", player.dump()), [this](net::HttpResponse r) { onRegistered(r); });
}

// Serves both a first sign-in, where signedIn_ is still false and any failure discards the new
// identity, and the confirmation of a known player, where a failure is either retried or blocks
// sending.
void OnlineService::onRegistered(const net::HttpResponse& r) {
  registering_ = false;
  auto finishSignIn = [this](bool success) {
    if (!success) identity_.reset();  // a player the service never took is not worth keeping
    // The callback is taken out before it runs, so it may call signIn() again without its new
    // callback being overwritten.
    if (auto done = std::exchange(signInDone_, {})) done(success);
  };
  std::string error;
  // The identity has to be on file before the sign-in counts as successful; otherwise the next
  // launch would not know this player. If saving fails, the identity is dropped and the next
  // signIn() makes another.
  if (!signedIn_ && r.ok() && !options_.identityFile.empty() && !saveIdentity(options_.identityFile, *identity_, error)) {
    log::warning("game services: sign-in failed: " + error);
    return finishSignIn(false);
  }
  if (!signedIn_ && !r.ok()) {
    log::warning("game services: sign-in failed: " + why(r));
    return finishSignIn(false);
  }
  if (r.ok()) {
    signedIn_ = registered_ = true;
    backoff_ = {};
    unreachable_ = false;
    return finishSignIn(true);
  }
  if (retryable(r)) return retryLater(why(r));
  // Reached only by a player who was already signed in. The items stay stored, while keep()
  // answers new submissions with NotSignedIn.
  blocked_ = true;
  log::error("game services: the service refused this player (" + why(r) + "); " + std::to_string(outbox_.size()) +
             " items stay in the outbox");
  answerWaiting(false, ErrorKind::NotSignedIn);
}

void OnlineService::send(const Item& item) {
  sending_ = true;
  net::HttpRequest req = request("POST", item.path, item.body);
  req.headers.push_back("X-Request-Id: " + item.request);
  worker_.send(std::move(req), [this](net::HttpResponse r) { onSent(r); });
}

// Sorts the answer three ways: try again later with the item still in front, refused, or taken.
// The last two both end in drop(), so a refused item cannot hold up those behind it.
void OnlineService::onSent(const net::HttpResponse& r) {
  sending_ = false;
  const Item& item = outbox_.front();  // only this answer takes it off the outbox
  if (r.error.empty() && r.status == 401) {
    // The item stays at the front; after the wait, sendNext() registers first and then sends it
    // again with the same request id.
    registered_ = false;  // the service forgot the player: sign in again before the next try
    return retryLater(why(r));
  }
  if (retryable(r)) return retryLater(why(r));
  ErrorKind kind = item.achievement ? ErrorKind::AchievementSubmitFailed : ErrorKind::ScoreSubmitFailed;
  json reply = body(r);
  if (!r.ok()) {
    log::warning("game services: the service refused " + item.what + ": " + why(r));
  } else if (item.achievement) {
    kind = flag(reply, "already") ? ErrorKind::AchievementAlreadySubmitted : ErrorKind::Success;
    // Records the time at once, so unlockedAt() knows it before the next read of the achievements.
    if (reply.contains("unlocked_at") && reply["unlocked_at"].is_number_integer())
      unlocked_[text(reply, "achievement")] = reply["unlocked_at"].get<std::int64_t>();
  } else {
    kind = ErrorKind::Success;
    log::info("game services: " + item.what + " is submission " + outsideText(text(reply, "submission")) + ", " +
              outsideText(text(reply, "state")));
  }
  backoff_ = {};
  unreachable_ = false;
  // Finds nothing when retryLater() has already answered this submission or the item comes from an
  // earlier launch, so no callback is told twice.
  if (auto it = waiting_.find(item.request); it != waiting_.end()) {
    auto done = std::move(it->second);
    waiting_.erase(it);
    // The callback may submit again: the new item goes to the back of the deque, which leaves the
    // item reference valid and the front in place for drop().
    done(r.ok(), kind);
  }
  drop();
}

// The wait doubles up to the limit: with the default options 1, 2, 4, 8, 16, 32 and then 60
// seconds. A zero backoff_ marks the first failure since the last success. Only the first failure
// of a row is logged.
void OnlineService::retryLater(const std::string& reason) {
  backoff_ = backoff_.count() == 0 ? options_.firstRetry : std::min(backoff_ * 2, options_.longestRetry);
  retryAt_ = Clock::now() + backoff_;
  if (!unreachable_)
    log::warning("game services: the service cannot be reached (" + reason + "); " + std::to_string(outbox_.size()) +
                 " items kept to send later");
  unreachable_ = true;
  answerWaiting(true, ErrorKind::Success);
}

void OnlineService::answerWaiting(bool success, ErrorKind kind) {
  // Emptied before the calls, so a submission made inside a callback waits for its own answer
  // instead of getting this one.
  auto waiting = std::exchange(waiting_, {});
  for (auto& [request, done] : waiting) done(success, kind);
}

// Only notes the wish; step() sends the read once no registration or outbox item goes first.
void OnlineService::fetch(Screen screen) {
  (screen == Screen::Achievements ? wantAchievements_ : wantBoards_) = true;
}

// Sends each wanted read unless one of its kind is still under way; the wish is cleared in both
// cases, and the answer already on its way serves it.
void OnlineService::read() {
  if (std::exchange(wantAchievements_, false) && achievementReads_ == 0) {
    ++achievementReads_;
    get("/v1/achievements", [this](const net::HttpResponse& r) {
      --achievementReads_;
      // body() always gives an object, which value() requires. A missing list becomes null and
      // fails the array test below, leaving the old achievements in place.
      json all = body(r).value("achievements", json());
      if (!r.ok() || !all.is_array()) return log::warning("game services: cannot read the achievements: " + why(r));
      unlocked_.clear();
      for (const auto& a : all)
        if (a.is_object() && a.contains("unlocked_at") && a["unlocked_at"].is_number_integer())
          unlocked_[text(a, "id")] = a["unlocked_at"].get<std::int64_t>();
      achievementsRead_ = true;
      if (changed) changed();
    });
  }
  if (!std::exchange(wantBoards_, false) || boardReads_ > 0) return;
  for (const auto& board : catalog().leaderboards) {
    // Two requests per leaderboard, its top and the player's own place: three boards count up to
    // 6, and the answer that brings the count to 0 publishes the round.
    boardReads_ += 2;
    auto read = [this, id = board.id](bool topList) {
      return [this, id, topList](const net::HttpResponse& r) {
        // Counted down for failures too, or one failed request would block every later read of the
        // boards. A failed one leaves its board's old entries standing.
        --boardReads_;
        if (!r.ok()) {
          log::warning("game services: cannot read leaderboard \"" + id + "\": " + why(r));
        } else if (topList) {
          tops_[id] = entries(body(r));
        } else {
          // Erased first, so a player who is not in the answer has no entry left. The list may
          // hold other players, hence the comparison below.
          mine_.erase(id);
          for (const auto& e : entries(body(r)))
            if (identity_ && e.player == identity_->player) mine_[id] = e;
        }
        // The screen shows a whole answer, not one leaderboard of this read next to one of the last.
        if (boardReads_ > 0) return;
        boardsRead_ = true;
        if (changed) changed();
      };
    };
    get("/v1/leaderboards/" + board.id + "/top?n=" + std::to_string(kTopShown), read(true));
    get("/v1/leaderboards/" + board.id + "/around?n=1", read(false));
  }
}

void OnlineService::get(const std::string& path, std::function<void(const net::HttpResponse&)> done) {
  worker_.send(request("GET", path), [done = std::move(done)](net::HttpResponse r) { done(r); });
}

// Adds the player's credentials whenever there is an identity, which includes the registration
// itself.
net::HttpRequest OnlineService::request(std::string method, const std::string& path, std::string content) const {
  net::HttpRequest r;
  r.method = std::move(method);
  r.url = options_.url + path;
  r.body = std::move(content);
  r.keepBody = kLongestAnswer;
  r.headers.push_back("Content-Type: application/json");
  if (identity_) r.headers.push_back("Authorization: Bearer " + identity_->player + ":" + identity_->token);
  return r;
}

// Once true it stays true: later failed reads leave the last data on show.
bool OnlineService::ready(Screen screen) const {
  return screen == Screen::Achievements ? achievementsRead_ : boardsRead_;
}

std::optional<std::int64_t> OnlineService::unlockedAt(std::string_view achievementId) const {
  auto it = unlocked_.find(achievementId);
  return it == unlocked_.end() ? std::nullopt : std::optional(it->second);
}

// The time is 0 because the entries read from the service carry none.
std::optional<ScoreEntry> OnlineService::best(std::string_view leaderboardId) const {
  auto it = mine_.find(leaderboardId);
  return it == mine_.end() ? std::nullopt : std::optional(ScoreEntry{it->second.score, 0});
}

std::vector<RankedEntry> OnlineService::top(std::string_view leaderboardId) const {
  auto it = tops_.find(leaderboardId);
  return it == tops_.end() ? std::vector<RankedEntry>{} : it->second;
}

std::optional<RankedEntry> OnlineService::mine(std::string_view leaderboardId) const {
  auto it = mine_.find(leaderboardId);
  return it == mine_.end() ? std::nullopt : std::optional(it->second);
}

}  // namespace hp::gameservices
