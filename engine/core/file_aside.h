#pragma once
// Store files we cannot read are kept for a look instead of deleted: moved aside, SQLite's -wal and
// -shm with them, under a name that says when.
#include <filesystem>
#include <string>

namespace hp {

// Renames the file and its -wal/-shm to <file>.corrupt-YYYYMMDD-HHMMSS (local time; -2, -3 ... when
// that name is taken). Returns the new name, or empty with `error` set to one line saying why.
std::string moveAside(const std::filesystem::path& file, std::string& error);

// Copies the file, byte for byte, to a name chosen the same way; the file itself stays.
std::string copyAside(const std::filesystem::path& file, std::string& error);

}  // namespace hp
