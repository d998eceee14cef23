/*
 * Keeps sign-in, achievements and scores in SQLite with a full copy in memory. open() reads the
 * tables into the maps and then prepares the statements that the writes reuse. Each write binds
 * its values, runs inside transaction() and changes the maps only after the commit, so lookups
 * need no database access and never see a change that failed. Database errors travel as DbError
 * and leave as an error text; an unreadable file makes open() move it aside and load once more.
 */
#include "platform/gameservices/service_store.h"

#include <sqlite3.h>

#include <functional>

#include "engine/core/file_aside.h"
#include "engine/core/log.h"
#include "engine/core/sqlite_util.h"

namespace hp::gameservices {
namespace fs = std::filesystem;

namespace {

using namespace hp::sql;

constexpr int kSchemaVersion = 1;
// The CHECK limits player to a single row, and STRICT makes SQLite refuse values of the wrong
// type. In recent_scores, seq is the row id, which SQLite sets one above the highest present, so a
// higher seq means a later score.
constexpr const char* kSchema =
    "CREATE TABLE player(id INTEGER PRIMARY KEY CHECK (id = 1), signed_in_at INTEGER NOT NULL) STRICT;"
    "CREATE TABLE achievements(id TEXT PRIMARY KEY NOT NULL, unlocked_at INTEGER NOT NULL) STRICT, WITHOUT ROWID;"
    "CREATE TABLE best_scores(leaderboard TEXT PRIMARY KEY NOT NULL, score INTEGER NOT NULL,"
    " at INTEGER NOT NULL) STRICT, WITHOUT ROWID;"
    "CREATE TABLE recent_scores(seq INTEGER PRIMARY KEY, leaderboard TEXT NOT NULL, score INTEGER NOT NULL,"
    " at INTEGER NOT NULL) STRICT;";

// SQLite would quietly turn a NULL or a text into a number such as 0, so the stored type is
// checked before the value is read.
std::int64_t integer(sqlite3_stmt* row, int col) {
  if (sqlite3_column_type(row, col) != SQLITE_INTEGER) unreadable("a value that is not a whole number");
  return sqlite3_column_int64(row, col);
}


// SQLITE_STATIC means SQLite keeps the pointer and makes no copy, so the text must live until
// run() has stepped the statement and cleared its bindings. The length is passed because a
// string_view need not end in a zero.
void bindText(sqlite3_stmt* s, int col, std::string_view t) {
  sqlite3_bind_text64(s, col, t.data(), t.size(), SQLITE_STATIC, SQLITE_UTF8);
}

}  // namespace

// The connection is declared before the statements, so they are destroyed before it: members go in
// reverse order.
struct ServiceStore::Db {
  Connection conn;
  Statement begin, commit, rollback, signIn, unlock, addRecent, trimRecent, setBest;

  sqlite3* raw() const { return conn.get(); }

  // Opens the file and checks it is ours. Returns its schema version: 0 for a fresh file.
  int attach(const fs::path& file) { return openStore(conn, file, "game services", kSchemaVersion); }

  // The statements name the tables, so they can be prepared only after prepareStore() has dealt
  // with the schema.
  void configure(int version) {
    sqlite3* db = raw();
    prepareStore(db, kSchema, kSchemaVersion, version);
    // IMMEDIATE takes the write lock at the start, so a file locked by another writer fails here
    // and not halfway through the steps.
    begin = prepare(db, "BEGIN IMMEDIATE");
    commit = prepare(db, "COMMIT");
    rollback = prepare(db, "ROLLBACK");
    signIn = prepare(db, "INSERT OR REPLACE INTO player(id, signed_in_at) VALUES (1, ?1)");
    // A plain INSERT, unlike signIn and setBest: unlocking the same id twice breaks the primary
    // key and fails, so the first time stands.
    unlock = prepare(db, "INSERT INTO achievements(id, unlocked_at) VALUES (?1, ?2)");
    addRecent = prepare(db, "INSERT INTO recent_scores(leaderboard, score, at) VALUES (?1, ?2, ?3)");
    // Keeps the ?2 highest seq of one leaderboard. With a limit of 10, an eleventh score removes
    // the oldest; rows of other boards are neither counted nor deleted.
    trimRecent = prepare(db,
                         "DELETE FROM recent_scores WHERE leaderboard = ?1 AND seq NOT IN (SELECT seq FROM "
                         "recent_scores WHERE leaderboard = ?1 ORDER BY seq DESC LIMIT ?2)");
    setBest = prepare(db, "INSERT OR REPLACE INTO best_scores(leaderboard, score, at) VALUES (?1, ?2, ?3)");
  }

  // Every row of a query of our own tables; a file whose tables do not take it is not ours.
  void forEachRow(const char* sql, const std::function<void(sqlite3_stmt*)>& fn) {
    Statement rows;
    try {
      rows = prepare(raw(), sql);
    } catch (const DbError& e) {
      unreadable(e.what);
    }
    int rc;
    while ((rc = sqlite3_step(rows.get())) == SQLITE_ROW) fn(rows.get());
    // The loop also ends on an error, so the last code has to be checked or a half-read table
    // would pass for a complete one.
    check(raw(), rc);
  }

  // Resets the statement and clears its bindings before checking the result, so it can be used
  // again even after a failed step.
  void run(sqlite3_stmt* s) {
    int rc = sqlite3_step(s);
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    check(raw(), rc);
  }

  // One transaction around `steps`; on failure nothing of it reaches the file.
  bool transaction(const std::function<void()>& steps, std::string& error) {
    try {
      // Outside the inner try: if BEGIN fails there is no transaction to roll back.
      run(begin.get());
      try {
        steps();
        run(commit.get());
      } catch (const DbError&) {
        // SQLite rolls back by itself after some errors, such as a full disk, and is then in
        // autocommit mode again. A ROLLBACK would fail there and hide the first error.
        if (!sqlite3_get_autocommit(raw())) run(rollback.get());
        throw;
      }
    } catch (const DbError& e) {
      error = e.what;
      return false;
    }
    return true;
  }
};

ServiceStore::ServiceStore() = default;
// Defined here because destroying db_ needs the complete Db type, which only this file has.
ServiceStore::~ServiceStore() = default;

ServiceStore::OpenResult ServiceStore::open(const fs::path& file) {
  if (std::string err = sql::makeFolderFor(file); !err.empty()) return {nullptr, err};
  // Runs once on the file as found and, if that proves unreadable, again after the file was moved.
  // A version of 0 has no tables yet, so only configure() runs.
  auto load = [&file](ServiceStore& s) {
    s.db_ = std::make_unique<Db>();
    int version = s.db_->attach(file);
    if (version == kSchemaVersion) {  // before configure(), which writes to the file
      s.db_->forEachRow("SELECT signed_in_at FROM player", [&](sqlite3_stmt* r) { s.signedInAt_ = integer(r, 0); });
      s.db_->forEachRow("SELECT id, unlocked_at FROM achievements",
                        [&](sqlite3_stmt* r) { s.unlocked_[std::string(columnText(r, 0))] = integer(r, 1); });
      s.db_->forEachRow("SELECT leaderboard, score, at FROM best_scores",
                        [&](sqlite3_stmt* r) { s.boards_[std::string(columnText(r, 0))].best = ScoreEntry{integer(r, 1), integer(r, 2)}; });
      // Newest first, so the rows beyond kRecentScores that are skipped are the oldest.
      s.db_->forEachRow("SELECT leaderboard, score, at FROM recent_scores ORDER BY seq DESC", [&](sqlite3_stmt* r) {
        auto& recent = s.boards_[std::string(columnText(r, 0))].recent;
        if (recent.size() < kRecentScores) recent.push_back({integer(r, 1), integer(r, 2)});
      });
    }
    s.db_->configure(version);
  };
  std::unique_ptr<ServiceStore> s(new ServiceStore);
  try {
    try {
      load(*s);
    } catch (const DbError& e) {
      // Other errors, such as a full disk, say nothing against the contents, so the file stays
      // where it is and the outer catch reports them.
      if (!e.unreadable) throw;
      // Drops whatever was half loaded and closes the connection before the file is moved.
      s.reset(new ServiceStore);
      std::string moveError;
      std::string moved = moveAside(file, moveError);
      if (moved.empty()) throw DbError{moveError};
      log::warning("game services file " + file.string() + " is unreadable (" + e.what + "): moved it to " + moved +
                   " and started with no achievements or scores");
      load(*s);
    }
  } catch (const DbError& e) {
    return {nullptr, "cannot open game services file " + file.string() + ": " + e.what};
  }
  return {std::move(s), {}};
}

std::optional<std::int64_t> ServiceStore::unlockedAt(std::string_view achievementId) const {
  auto it = unlocked_.find(achievementId);
  if (it == unlocked_.end()) return std::nullopt;
  return it->second;
}

// The pointer leads into boards_ and stays valid as long as the store, since no board is ever
// removed, but a later addScore() changes what it shows.
const ServiceStore::Board* ServiceStore::board(std::string_view leaderboardId) const {
  auto it = boards_.find(leaderboardId);
  return it == boards_.end() ? nullptr : &it->second;
}

bool ServiceStore::rememberSignIn(std::int64_t at, std::string& error) {
  bool ok = db_->transaction(
      [&] {
        sqlite3_bind_int64(db_->signIn.get(), 1, at);
        db_->run(db_->signIn.get());
      },
      error);
  if (ok) signedInAt_ = at;
  return ok;
}

bool ServiceStore::unlock(std::string_view achievementId, std::int64_t at, std::string& error) {
  bool ok = db_->transaction(
      [&] {
        bindText(db_->unlock.get(), 1, achievementId);
        sqlite3_bind_int64(db_->unlock.get(), 2, at);
        db_->run(db_->unlock.get());
      },
      error);
  if (ok) unlocked_.emplace(achievementId, at);
  return ok;
}

// The caller decides isBest; the score is not compared with the old best here. The recent row, the
// trimming and the best score share one transaction, so the file holds all of them or none.
bool ServiceStore::addScore(std::string_view leaderboardId, ScoreEntry entry, bool isBest, std::string& error) {
  bool ok = db_->transaction(
      [&] {
        bindText(db_->addRecent.get(), 1, leaderboardId);
        sqlite3_bind_int64(db_->addRecent.get(), 2, entry.score);
        sqlite3_bind_int64(db_->addRecent.get(), 3, entry.at);
        db_->run(db_->addRecent.get());
        bindText(db_->trimRecent.get(), 1, leaderboardId);
        sqlite3_bind_int64(db_->trimRecent.get(), 2, std::int64_t(kRecentScores));
        db_->run(db_->trimRecent.get());
        // Leaves only the lambda; transaction() still commits the recent score.
        if (!isBest) return;
        bindText(db_->setBest.get(), 1, leaderboardId);
        sqlite3_bind_int64(db_->setBest.get(), 2, entry.score);
        sqlite3_bind_int64(db_->setBest.get(), 3, entry.at);
        db_->run(db_->setBest.get());
      },
      error);
  if (!ok) return false;
  // The first score creates the board, and only after the commit, so board() stays null if the
  // write fails. The insert and pop_back below repeat in memory what trimRecent did in the file.
  Board& b = boards_.try_emplace(std::string(leaderboardId)).first->second;
  b.recent.insert(b.recent.begin(), entry);
  if (b.recent.size() > kRecentScores) b.recent.pop_back();
  if (isBest) b.best = entry;
  return true;
}

}  // namespace hp::gameservices
