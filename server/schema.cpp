#include "server/schema.h"

namespace hp::services {
namespace {

// Written once for both databases: "{serial}" stands for the column type of an id the database counts
// out, and BIGINT is a plain integer to SQLite.
const std::vector<std::vector<const char*>> kMigrations = {
    // 1: players, their achievements, submissions with their verification queue, the leaderboards
    {"CREATE TABLE players (id TEXT PRIMARY KEY, token_hash TEXT NOT NULL, name TEXT NOT NULL, created_at BIGINT NOT NULL)",
     "CREATE TABLE unlocks (player TEXT NOT NULL REFERENCES players (id), achievement TEXT NOT NULL, "
     "unlocked_at BIGINT NOT NULL, PRIMARY KEY (player, achievement))",
     "CREATE TABLE submissions (seq {serial}, id TEXT NOT NULL UNIQUE, player TEXT NOT NULL REFERENCES players (id), "
     "request TEXT NOT NULL, leaderboard TEXT NOT NULL, score BIGINT NOT NULL, state TEXT NOT NULL, reason TEXT, "
     "replay TEXT, created_at BIGINT NOT NULL, UNIQUE (player, request))",
     "CREATE INDEX submissions_by_state ON submissions (state, seq)",
     // Each player's best accepted score per board, and the submission that made it (ties: the earlier).
     "CREATE TABLE bests (leaderboard TEXT NOT NULL, player TEXT NOT NULL REFERENCES players (id), "
     "score BIGINT NOT NULL, seq BIGINT NOT NULL, PRIMARY KEY (leaderboard, player))",
     "CREATE INDEX bests_by_rank ON bests (leaderboard, score, seq)"},
};

std::string dialect(const char* sql, Database::Kind kind) {
  std::string s = sql;
  const std::string mark = "{serial}";
  if (auto at = s.find(mark); at != std::string::npos)
    s.replace(at, mark.size(), kind == Database::Kind::Sqlite ? "INTEGER PRIMARY KEY AUTOINCREMENT"
                                                              : "BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY");
  return s;
}

}  // namespace

int latestSchemaVersion() { return int(kMigrations.size()); }

int migrate(Database& db) {
  int found = 0;
  db.transact([&](Connection& c) {
    // Two service processes starting together on one PostgreSQL database take turns here.
    if (db.kind() == Database::Kind::Postgresql) c.run("SELECT pg_advisory_xact_lock(2026051901)");
    c.run("CREATE TABLE IF NOT EXISTS schema_version (version BIGINT NOT NULL)");
    found = int(firstNumber(c.run("SELECT MAX(version) FROM schema_version"), 0));
    if (found > latestSchemaVersion())
      throw DatabaseError("the database is at schema version " + std::to_string(found) + ", newer than this service's " +
                          std::to_string(latestSchemaVersion()) + ": run a newer hallpass-services");
    for (int v = found + 1; v <= latestSchemaVersion(); ++v) {
      for (const char* sql : kMigrations[std::size_t(v - 1)]) c.run(dialect(sql, db.kind()));
      c.run("INSERT INTO schema_version (version) VALUES ($1)", {std::int64_t(v)});
    }
  });
  return found;
}

}  // namespace hp::services
