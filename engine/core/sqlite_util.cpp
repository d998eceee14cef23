#include "engine/core/sqlite_util.h"

namespace hp::sql {

void unreadable(std::string why) { throw DbError{std::move(why), true}; }

void check(sqlite3* db, int rc) {
  if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE) return;
  int primary = rc & 0xff;
  throw DbError{db ? sqlite3_errmsg(db) : sqlite3_errstr(rc), primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT};
}

Statement prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* s = nullptr;
  check(db, sqlite3_prepare_v2(db, sql, -1, &s, nullptr));
  return Statement(s);
}

std::string_view columnText(sqlite3_stmt* row, int col) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, col));
  if (!text) return {};
  return {text, std::size_t(sqlite3_column_bytes(row, col))};
}

std::string queryText(sqlite3* db, const char* sql) {
  Statement s = prepare(db, sql);
  int rc = sqlite3_step(s.get());
  check(db, rc);
  return rc == SQLITE_ROW ? std::string(columnText(s.get(), 0)) : std::string();
}

}  // namespace hp::sql
