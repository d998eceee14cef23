#include "engine/core/log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace hp {

const char* logLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "info";
}

bool parseLogLevel(std::string_view text, LogLevel& out) {
  for (LogLevel l : {LogLevel::Info, LogLevel::Warning, LogLevel::Error}) {
    if (text == logLevelName(l)) {
      out = l;
      return true;
    }
  }
  return false;
}

Log& Log::get() {
  static Log instance;
  return instance;
}

void Log::write(LogLevel level, std::string text) {
  std::lock_guard lock(mutex_);
  // One line per event, whatever it quotes: a path or a value from outside cannot split it or reach
  // the terminal.
  text = outsideText(text, std::string::npos);
  if (level >= minLevel_) {
    if (toStderr_) std::cerr << '[' << logLevelName(level) << "] " << text << '\n';
    writeLine(level, text);
  }
  memory_.push_back({nextSeq_++, level, std::move(text)});
  if (memory_.size() > kMemoryLines) memory_.pop_front();
  rotateIfLarge();
}

void Log::writeLine(LogLevel level, const std::string& text) {
  if (fd_ < 0) return;
  std::string line = '[' + std::string(logLevelName(level)) + "] " + text + '\n';
  // A full disk loses lines, never the game: what fails to go out is dropped.
  for (std::string_view rest(line); !rest.empty();) {
    ssize_t n = ::write(fd_, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    rest.remove_prefix(std::size_t(n));
  }
}

bool Log::openFile(const std::filesystem::path& file) {
  std::lock_guard lock(mutex_);
  closeFile();
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  filePath_ = file;
  if (!reopen()) return false;
  // Start-up lines come before the file can be opened (the data directory's lock comes first).
  for (const auto& e : memory_)
    if (e.seq >= unfiledFrom_ && e.level >= minLevel_) writeLine(e.level, e.text);
  return true;
}

namespace {

// Opens `file` for writing from scratch, if it is a regular file or none yet. Non-blocking, so a FIFO
// with no reader fails at once instead of waiting forever. Empty when opened, else why not.
std::string openRegular(const std::filesystem::path& file, int& fd) {
  fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) return std::strerror(errno);
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) return {};
  ::close(fd);
  fd = -1;
  return "not a regular file";
}

}  // namespace

// Moves the current file to <file>.1 and starts a new one. A previous log that cannot be moved is left
// as it is: starting over would wipe the one generation we promise to keep.
bool Log::reopen() {
  std::error_code ec;
  const std::string previous = filePath_.string() + ".1";
  std::string why;
  if (std::filesystem::exists(std::filesystem::symlink_status(filePath_, ec))) {
    std::filesystem::rename(filePath_, previous, ec);
    if (ec) why = "cannot move it to " + previous + " (" + ec.message() + ")";
  }
  if (why.empty()) why = openRegular(filePath_, fd_);
  if (why.empty()) return true;
  write(LogLevel::Warning, "log file " + filePath_.string() + ": " + why + "; running without a log file");
  return false;
}

void Log::closeFile() {
  std::lock_guard lock(mutex_);
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  unfiledFrom_ = nextSeq_;
}

void Log::rotateIfLarge() {
  struct stat st {};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0 || std::uintmax_t(st.st_size) < kFileBytes) return;
  closeFile();
  reopen();
}

std::vector<LogEntry> Log::since(std::uint64_t mark) const {
  std::lock_guard lock(mutex_);
  std::vector<LogEntry> out;
  for (const auto& e : memory_)
    if (e.seq >= mark) out.push_back(e);
  return out;
}

std::size_t Log::count(std::string_view text, std::uint64_t fromMark) const {
  std::lock_guard lock(mutex_);
  std::size_t n = 0;
  for (const auto& e : memory_)
    if (e.seq >= fromMark && e.text.find(text) != std::string::npos) ++n;
  return n;
}

bool Log::contains(std::string_view text, std::uint64_t fromMark) const { return count(text, fromMark) > 0; }

namespace {

// A control character starting at text[i]: C0, DEL, or C1 written in UTF-8 (0xC2 0x80..0x9F).
std::size_t controlBytes(std::string_view text, std::size_t i) {
  auto c = static_cast<unsigned char>(text[i]);
  if (c < 0x20 || c == 0x7f) return 1;
  if (c == 0xc2 && i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xe0) == 0x80) return 2;
  return 0;
}

bool continuationByte(char c) { return (static_cast<unsigned char>(c) & 0xc0) == 0x80; }

}  // namespace

std::string outsideText(std::string_view text, std::size_t max) {
  bool cut = text.size() > max;
  if (cut) {
    std::size_t end = max;
    while (end > 0 && continuationByte(text[end])) --end;  // not in the middle of a letter
    text = text.substr(0, end);
  }
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t n = controlBytes(text, i);
    if (n == 0) out += text[i++];
    for (char hex[5]; n > 0; --n) {
      std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(text[i++]));
      out += hex;
    }
  }
  if (cut) out += "...";
  return out;
}

std::string loggableUrl(std::string_view url) {
  std::size_t authority = url.find("://");
  authority = authority == std::string_view::npos ? 0 : authority + 3;
  // The last '@' before the path ends the user info, however odd the characters before it.
  std::size_t at = url.substr(0, url.find('/', authority)).rfind('@');
  std::string shown(url.substr(0, authority));
  shown += url.substr(at == std::string_view::npos || at < authority ? authority : at + 1);
  return outsideText(shown.substr(0, shown.find_first_of("?#", authority)));
}

}  // namespace hp
