#pragma once
// The few SQLite helpers the game's stores share: owned handles, checked calls, and errors that say
// whether moving the file aside would help.
#include <sqlite3.h>

#include <memory>
#include <string>
#include <string_view>

namespace hp::sql {

// `unreadable`: the content is not ours or is damaged, so moving the file aside helps; a disk or
// permission problem would follow a fresh file too.
struct DbError {
  std::string what;
  bool unreadable = false;
};

[[noreturn]] void unreadable(std::string why);
// Throws DbError unless rc is OK, ROW or DONE.
void check(sqlite3* db, int rc);

struct Finalize {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;

struct Close {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Connection = std::unique_ptr<sqlite3, Close>;

Statement prepare(sqlite3* db, const char* sql);
// A text column of the current row; empty for NULL.
std::string_view columnText(sqlite3_stmt* row, int col);
// The first column of the first row of a one-row query, as text.
std::string queryText(sqlite3* db, const char* sql);

}  // namespace hp::sql
