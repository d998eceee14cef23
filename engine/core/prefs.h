#pragma once
// The durable key-value settings store: ints, floats and strings under exact, case-sensitive keys.
// Reads come from memory; writes are collected and committed in one SQLite transaction at the end of
// a frame that changed something (or at once by save()). See docs/engine.md for the type rules.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace hp {

class Prefs {
 public:
  using Value = std::variant<std::int32_t, float, std::string>;

  struct OpenResult {
    std::unique_ptr<Prefs> prefs;  // null when the store could not be opened at all
    std::string error;             // one line saying why, when prefs is null
  };
  // Opens or creates the store file. A corrupt, truncated, foreign or unknown-version file is moved
  // aside with a timestamped name (one warning line names it) and the store starts empty; a
  // write-ahead log that cannot be read in full is copied aside (one warning line). A store already
  // open in another process, a file this user may not read and write, and a store that refuses a
  // first commit give an error instead, and nothing is moved.
  static OpenResult open(const std::filesystem::path& file);
  // A store that lives only in memory (benchmarks, tools); commits do nothing.
  static std::unique_ptr<Prefs> inMemory();

  ~Prefs();
  Prefs(const Prefs&) = delete;
  Prefs& operator=(const Prefs&) = delete;

  // A read with another type than the one stored returns the default, as for a missing key.
  std::int32_t getInt(std::string_view key, std::int32_t def = 0) const;
  float getFloat(std::string_view key, float def = 0.0f) const;
  std::string getString(std::string_view key, std::string_view def = "") const;
  // A write replaces the value and its type.
  void setInt(std::string_view key, std::int32_t v);
  void setFloat(std::string_view key, float v);
  void setString(std::string_view key, std::string_view v);
  bool hasKey(std::string_view key) const;
  void deleteKey(std::string_view key);
  void deleteAll();

  // Commits pending writes now. False (with an error line in the log) when the disk refused them;
  // they stay pending and the next commit tries again.
  bool save();
  // The end-of-frame commit: nothing is written when nothing changed. After a failed commit the
  // next tries wait a while (doubling up to a minute), so a broken disk is not hammered every frame.
  void commitIfDirty();
  // The last commit of a run. Nothing tries again after it, so a refusal is one error line naming
  // what is lost, and false.
  bool saveAtQuit();
  // Asks for the write-ahead log to be copied into the database file, off the calling thread. The
  // store asks by itself every few hundred commits; the engine asks after each scene load.
  void checkpoint();
  bool dirty() const { return dirty_; }
  const std::map<std::string, Value, std::less<>>& values() const { return values_; }
  const std::filesystem::path& file() const { return file_; }
  std::uint64_t commitCount() const { return commits_; }

 private:
  struct Db;
  Prefs();
  void set(std::string_view key, Value v);
  void mark(std::string_view key, bool present);
  void clearPending();
  void noteFailure(const std::string& why);
  std::string commitPending();  // empty when the pending changes reached the file, else why not
  std::string describePending() const;

  std::map<std::string, Value, std::less<>> values_;
  std::map<std::string, bool, std::less<>> changed_;  // key -> still present (false: delete it)
  bool clearAll_ = false;
  bool dirty_ = false;
  std::uint64_t commits_ = 0;
  int failures_ = 0;  // failed commits in a row
  std::chrono::steady_clock::time_point retryAt_{};
  std::filesystem::path file_;
  std::unique_ptr<Db> db_;
};

}  // namespace hp
