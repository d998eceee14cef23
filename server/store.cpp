/*
 * Stores players, unlocks, submissions and leaderboard bests through SQL, with the statements of a
 * public call sharing one transaction. A score without a replay is accepted on arrival; one with a
 * replay is queued, moved to "verifying" by claim, and ended by settle or put back by release or
 * requeueUnfinished. Both ways of being accepted lead to keepBest, which holds one row per player
 * and board. Reading ranks relies on page and around using the same order.
 */
#include "server/store.h"

#include "server/crypto.h"

namespace hp::services {
namespace {

bool lowerFirst(const Leaderboard& board) { return board.order == gameservices::Order::LowerIsBetter; }
// The comparison that puts a score ahead of another on this board.
const char* better(const Leaderboard& board) { return lowerFirst(board) ? "<" : ">"; }

// NULL counts as 0; text that does not start with a number makes stoll throw.
std::int64_t number(const std::optional<std::string>& text) { return text ? std::stoll(*text) : 0; }

}  // namespace

SignIn Store::signIn(const std::string& player, const std::string& tokenHash, const std::string& name, std::int64_t now) {
  SignIn outcome = SignIn::Created;
  db_.transact([&](Connection& c) {
    // The insert itself decides whether the player is new: RETURNING gives a row only when one was
    // inserted, so two first sign-ins with the same id cannot both be Created.
    auto made = c.run("INSERT INTO players (id, token_hash, name, created_at) VALUES ($1, $2, $3, $4) "
                      "ON CONFLICT (id) DO NOTHING RETURNING id",
                      {player, tokenHash, name, now});
    if (!made.empty()) return;
    auto known = c.run("SELECT token_hash FROM players WHERE id = $1", {player});
    outcome = !known.empty() && known[0][0] && sameSecret(*known[0][0], tokenHash) ? SignIn::Matched : SignIn::WrongToken;
    // The name follows the latest matching sign-in; a wrong token leaves it alone.
    if (outcome == SignIn::Matched) c.run("UPDATE players SET name = $2 WHERE id = $1", {player, name});
  });
  return outcome;
}

std::optional<std::string> Store::tokenHash(const std::string& player) {
  std::optional<std::string> hash;
  db_.transact([&](Connection& c) {
    auto rows = c.run("SELECT token_hash FROM players WHERE id = $1", {player});
    if (!rows.empty()) hash = rows[0][0];
  });
  return hash;
}

Store::Unlocked Store::unlock(const std::string& player, const std::string& achievement, std::int64_t now) {
  Unlocked u;
  db_.transact([&](Connection& c) {
    auto made = c.run("INSERT INTO unlocks (player, achievement, unlocked_at) VALUES ($1, $2, $3) "
                      "ON CONFLICT (player, achievement) DO NOTHING RETURNING unlocked_at",
                      {player, achievement, now});
    u.already = made.empty();
    // The first unlock time stands. A repeat at 500 of an unlock made at 200 returns 200 with
    // already set.
    u.at = u.already ? firstNumber(c.run("SELECT unlocked_at FROM unlocks WHERE player = $1 AND achievement = $2",
                                         {player, achievement}),
                                   now)
                     : now;
  });
  return u;
}

std::map<std::string, std::int64_t> Store::unlocked(const std::string& player) {
  std::map<std::string, std::int64_t> out;
  db_.transact([&](Connection& c) {
    for (auto& row : c.run("SELECT achievement, unlocked_at FROM unlocks WHERE player = $1", {player}))
      out[*row[0]] = number(row[1]);
  });
  return out;
}

Store::Submitted Store::submit(const std::string& player, const std::string& request, const Leaderboard& board,
                               std::int64_t score, const std::string& replay, std::int64_t now) {
  Submitted s;
  const bool verify = !replay.empty();
  db_.transact([&](Connection& c) {
    // A repeated request from the same player inserts nothing, so a resend neither queues nor
    // scores twice, even if its score or board differs.
    auto made = c.run("INSERT INTO submissions (id, player, request, leaderboard, score, state, replay, created_at) "
                      "VALUES ($1, $2, $3, $4, $5, $6, $7, $8) ON CONFLICT (player, request) DO NOTHING RETURNING id, seq",
                      {randomHex(16), player, request, board.id, score, std::string(verify ? "queued" : "accepted"),
                       verify ? Value(replay) : Value(nullptr), now});
    s.fresh = !made.empty();
    if (s.fresh) {
      s.submission = {*made[0][0], verify ? "queued" : "accepted", ""};
      // Same transaction as the insert, so an accepted score cannot be stored without its best
      // being considered.
      if (!verify) keepBest(c, board, player, score, number(made[0][1]));
      return;
    }
    // Answers with the first submission as it stands now, which may already have been settled.
    auto seen = c.run("SELECT id, state, reason FROM submissions WHERE player = $1 AND request = $2", {player, request});
    s.submission = {*seen.at(0)[0], *seen[0][1], seen[0][2].value_or("")};
  });
  return s;
}

std::optional<Submission> Store::submission(const std::string& id, const std::string& player) {
  std::optional<Submission> s;
  db_.transact([&](Connection& c) {
    // Filtering by player makes someone else's submission look the same as an unknown id.
    auto rows = c.run("SELECT state, reason FROM submissions WHERE id = $1 AND player = $2", {id, player});
    if (!rows.empty()) s = Submission{id, *rows[0][0], rows[0][1].value_or("")};
  });
  return s;
}

std::vector<Entry> Store::page(Connection& c, const Leaderboard& board, std::int64_t offset, std::int64_t limit) {
  // seq breaks ties, so equal scores still get different ranks and the order stays fixed between
  // pages. Note that $2 is the limit and $3 the offset, the reverse of this method's arguments.
  const std::string sql =
      std::string("SELECT b.player, p.name, b.score FROM bests b JOIN players p ON p.id = b.player WHERE b.leaderboard = $1 "
                  "ORDER BY b.score ") +
      (lowerFirst(board) ? "ASC" : "DESC") + ", b.seq ASC LIMIT $2 OFFSET $3";
  std::vector<Entry> out;
  for (auto& row : c.run(sql, {board.id, limit, offset}))
    out.push_back({offset + std::int64_t(out.size()) + 1, *row[0], *row[1], number(row[2])});
  return out;
}

std::vector<Entry> Store::top(const Leaderboard& board, std::int64_t n) {
  std::vector<Entry> out;
  db_.transact([&](Connection& c) { out = page(c, board, 0, n); });
  return out;
}

std::vector<Entry> Store::around(const Leaderboard& board, const std::string& player, std::int64_t n) {
  std::vector<Entry> out;
  db_.transact([&](Connection& c) {
    // A player without a best on this board gets an empty list.
    auto mine = c.run("SELECT score, seq FROM bests WHERE leaderboard = $1 AND player = $2", {board.id, player});
    if (mine.empty()) return;
    std::int64_t score = number(mine[0][0]), seq = number(mine[0][1]);
    // Counts the rows that page would put before the player's. The two orders must stay the same,
    // or the window would miss its centre.
    const std::string countAhead = std::string("SELECT COUNT(*) FROM bests WHERE leaderboard = $1 AND (score ") +
                                   better(board) + " $2 OR (score = $2 AND seq < $3))";
    auto ahead = firstNumber(c.run(countAhead, {board.id, score, seq}), 0);
    // With 7 ahead and n = 2, from is 5 and the limit 5: ranks 6 to 10 around the player's 8. With
    // 1 ahead, from stops at 0 and the limit is 4: ranks 1 to 4.
    std::int64_t from = std::max<std::int64_t>(0, ahead - n);
    out = page(c, board, from, ahead - from + 1 + n);
  });
  return out;
}

void Store::keepBest(Connection& c, const Leaderboard& board, const std::string& player, std::int64_t score,
                     std::int64_t seq) {
  // "excluded" is the row that could not be inserted. The comparison is strict, so an equal score
  // leaves the stored row and its seq. On a lower-is-better board, 85 replaces a stored 90, but
  // another 90 does not.
  c.run(std::string("INSERT INTO bests (leaderboard, player, score, seq) VALUES ($1, $2, $3, $4) "
                    "ON CONFLICT (leaderboard, player) DO UPDATE SET score = excluded.score, seq = excluded.seq "
                    "WHERE excluded.score ") +
            better(board) + " bests.score",
        {board.id, player, score, seq});
}

std::optional<Claimed> Store::claim() {
  std::optional<Claimed> out;
  // PostgreSQL lets workers of several processes each take a different row at once.
  const std::string next = db_.kind() == Database::Kind::Postgresql
                               ? "SELECT seq FROM submissions WHERE state = 'queued' ORDER BY seq LIMIT 1 FOR UPDATE SKIP LOCKED"
                               : "SELECT seq FROM submissions WHERE state = 'queued' ORDER BY seq LIMIT 1";
  // The transaction ends with the row marked "verifying", so the slow verification holds no
  // database lock.
  db_.transact([&](Connection& c) {
    auto seq = c.run(next);
    if (seq.empty()) return;
    // Checks the state again, so a row that is no longer queued gives no claim.
    auto rows = c.run("UPDATE submissions SET state = 'verifying' WHERE seq = $1 AND state = 'queued' "
                      "RETURNING id, leaderboard, score, replay",
                      {number(seq[0][0])});
    if (!rows.empty()) out = Claimed{*rows[0][0], *rows[0][1], number(rows[0][2]), rows[0][3].value_or("")};
  });
  return out;
}

void Store::settle(const std::string& id, const Leaderboard& board, bool accepted, const std::string& reason) {
  db_.transact([&](Connection& c) {
    // Only a submission still being verified: one settled by another worker stays as it is.
    auto rows = c.run("UPDATE submissions SET state = $2, reason = $3, replay = NULL WHERE id = $1 AND state = 'verifying' "
                      "RETURNING player, score, seq",
                      {id, std::string(accepted ? "accepted" : "rejected"), accepted ? Value(nullptr) : Value(reason)});
    // No row comes back when the submission was not "verifying", so a late verdict cannot touch
    // the bests. The update also drops the replay, which is not needed after a verdict.
    if (accepted && !rows.empty()) keepBest(c, board, *rows[0][0], number(rows[0][1]), number(rows[0][2]));
  });
}

void Store::release(const std::string& id) {
  db_.transact([&](Connection& c) {
    // The seq is unchanged, so the submission returns to its old place, ahead of later ones.
    c.run("UPDATE submissions SET state = 'queued' WHERE id = $1 AND state = 'verifying'", {id});
  });
}

std::int64_t Store::requeueUnfinished() {
  std::int64_t n = 0;
  db_.transact([&](Connection& c) {
    // Takes every "verifying" row, whoever claimed it, so it has to run before this service's
    // workers start claiming.
    n = std::int64_t(c.run("UPDATE submissions SET state = 'queued' WHERE state = 'verifying' RETURNING seq").size());
  });
  return n;
}

std::int64_t Store::waiting() {
  std::int64_t n = 0;
  db_.transact([&](Connection& c) {
    n = firstNumber(c.run("SELECT COUNT(*) FROM submissions WHERE state IN ('queued', 'verifying')"), 0);
  });
  return n;
}

}  // namespace hp::services
