#pragma once
// One line per event, with a level. Goes to stderr, to a rotating file in the data directory, and to a
// memory buffer that tests and the automation channel read back.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace hp {

enum class LogLevel { Info = 0, Warning = 1, Error = 2 };

const char* logLevelName(LogLevel level);
bool parseLogLevel(std::string_view text, LogLevel& out);

struct LogEntry {
  std::uint64_t seq = 0;  // increases by one per line, never reused in a run
  LogLevel level = LogLevel::Info;
  std::string text;
};

// Safe to call from any thread (the store's checkpoint thread, a service's request threads): lines
// take turns and keep their order.
class Log {
 public:
  static Log& get();

  void write(LogLevel level, std::string text);

  // Lines at or above this level reach stderr and the file; memory keeps everything.
  void setMinLevel(LogLevel level) { minLevel_ = level; }
  void setStderr(bool on) { toStderr_ = on; }
  // Opens `file` (creating its folder), moving the previous one to `<file>.1` (one generation kept), and
  // writes into it first the lines logged while no file was open. The caller holds the directory's
  // lock: the log of a data directory another process uses is never touched. Only a regular file is
  // written: anything else in its place, or a previous log that cannot be moved, leaves the game
  // without a log file, which one warning says.
  bool openFile(const std::filesystem::path& file);
  void closeFile();

  std::uint64_t mark() const {
    std::lock_guard lock(mutex_);
    return nextSeq_;
  }
  std::vector<LogEntry> since(std::uint64_t mark) const;
  bool contains(std::string_view text, std::uint64_t fromMark = 0) const;
  std::size_t count(std::string_view text, std::uint64_t fromMark = 0) const;

 private:
  static constexpr std::size_t kMemoryLines = 20000;            // [Limit: > 0] oldest lines drop first
  static constexpr std::uintmax_t kFileBytes = 4 * 1024 * 1024;  // rotate the file past this size
  void rotateIfLarge();
  bool reopen();
  void writeLine(LogLevel level, const std::string& text);

  // Recursive: a failed reopen logs its warning from inside write and openFile.
  mutable std::recursive_mutex mutex_;
  std::deque<LogEntry> memory_;
  std::uint64_t nextSeq_ = 0;
  std::uint64_t unfiledFrom_ = 0;  // the first line logged since the file was last closed
  LogLevel minLevel_ = LogLevel::Info;
  bool toStderr_ = true;
  int fd_ = -1;
  std::filesystem::path filePath_;
};

namespace log {
inline void info(std::string text) { Log::get().write(LogLevel::Info, std::move(text)); }
inline void warning(std::string text) { Log::get().write(LogLevel::Warning, std::move(text)); }
inline void error(std::string text) { Log::get().write(LogLevel::Error, std::move(text)); }
}  // namespace log

// Text from outside the game (a script's line, a URL typed on the command line, a server's answer) as
// it may go into a log line: control characters written as \xNN so none splits the line or reaches
// the terminal, and cut after `max` bytes with "..." so no one line floods the log.
// Every line the log writes has its control characters written so.
std::string outsideText(std::string_view text, std::size_t max = 200);
// A URL for the log: scheme, host, port and path only, so a password (user:pw@) or a token in the
// query never lands in a log file; as outsideText.
std::string loggableUrl(std::string_view url);

}  // namespace hp
