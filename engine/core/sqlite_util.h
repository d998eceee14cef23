#pragma once
// The few SQLite helpers the game's stores share: owned handles, checked calls, errors that say
// whether moving the file aside would help, and the checked opening of a store file.
#include <sqlite3.h>

#include <filesystem>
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

// Creates the folder a store file goes in; empty when it is there, else one line saying why not.
std::string makeFolderFor(const std::filesystem::path& file);

// Empty when this user may read and write the store file and its -wal and -shm (those that exist),
// else one line naming the file it may not use and why.
std::string permissionProblem(const std::filesystem::path& file);

// Opens a store file of ours (an empty path: a store in memory) and checks it without writing to it,
// so that what gets moved aside is exactly what was found. A write-ahead log that SQLite would read
// only in part is first copied aside, with one warning line that `what` ("settings") begins.
// Returns the schema version found: 0 for a new or zero-length file, else `schemaVersion`.
int openStore(Connection& conn, const std::filesystem::path& file, const std::string& what, int schemaVersion);

// Puts an opened store in WAL mode with full syncs and proves that it takes a commit: writes
// `schema` into a new file, or the version mark again into one of ours.
void prepareStore(sqlite3* db, const std::string& schema, int schemaVersion, int version);

}  // namespace hp::sql
