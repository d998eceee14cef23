#pragma once
// A look at SQLite's write-ahead log before SQLite reads it. After a crash the log holds every commit
// since the last checkpoint; SQLite stops reading at the first frame it cannot verify and quietly
// drops every commit after it (and forgets a log that is gone altogether). The shared-memory index
// beside the log (-shm) still says how many frames the last writer had committed, so a loss can be
// told from the normal torn tail of a commit that a crash cut short.
#include <filesystem>
#include <string>

namespace hp {

// Empty when SQLite will read every commit that the store's -wal and -shm know of; otherwise why
// not, in a few words ("is missing", "has a damaged header", ...).
std::string walLoss(const std::filesystem::path& db);

}  // namespace hp
