#pragma once
// Store files we cannot read are kept for a look instead of deleted: moved aside, SQLite's -wal and
// -shm with them, under a name that says when.
#include <filesystem>
#include <string>

namespace hp {

// True for a missing or empty file and for one that starts with SQLite's header. Checked before SQLite
// opens the file: SQLite would tidy away a -wal or -shm left beside something that is not a database,
// and those belong with it when it is moved aside.
bool looksLikeSqlite(const std::filesystem::path& file);

// Renames the file and its -wal/-shm to <file>.corrupt-YYYYMMDD-HHMMSS (local time; -2, -3 ... when
// that name is taken). Returns the new name, or empty with `error` set to one line saying why.
std::string moveAside(const std::filesystem::path& file, std::string& error);

}  // namespace hp
