#include "engine/core/log.h"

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
  if (level >= minLevel_) {
    if (toStderr_) std::cerr << '[' << logLevelName(level) << "] " << text << '\n';
    if (file_.is_open()) {
      file_ << '[' << logLevelName(level) << "] " << text << '\n';
      file_.flush();
      rotateIfLarge();
    }
  }
  memory_.push_back({nextSeq_++, level, std::move(text)});
  if (memory_.size() > kMemoryLines) memory_.pop_front();
}

bool Log::openFile(const std::filesystem::path& dir) {
  closeFile();
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  filePath_ = dir / "hallpass.log";
  if (std::filesystem::exists(filePath_, ec)) std::filesystem::rename(filePath_, dir / "hallpass.log.1", ec);
  file_.open(filePath_, std::ios::out | std::ios::trunc);
  // Start-up lines come before the file can be opened (the data directory's lock comes first).
  for (const auto& e : memory_)
    if (e.seq >= unfiledFrom_ && e.level >= minLevel_) file_ << '[' << logLevelName(e.level) << "] " << e.text << '\n';
  file_.flush();
  return file_.is_open();
}

void Log::closeFile() {
  if (!file_.is_open()) return;
  file_.close();
  unfiledFrom_ = nextSeq_;
}

void Log::rotateIfLarge() {
  std::error_code ec;
  if (std::filesystem::file_size(filePath_, ec) < kFileBytes || ec) return;
  file_.close();
  std::filesystem::rename(filePath_, filePath_.string() + ".1", ec);
  file_.open(filePath_, std::ios::out | std::ios::trunc);
}

std::vector<LogEntry> Log::since(std::uint64_t mark) const {
  std::vector<LogEntry> out;
  for (const auto& e : memory_)
    if (e.seq >= mark) out.push_back(e);
  return out;
}

std::size_t Log::count(std::string_view text, std::uint64_t fromMark) const {
  std::size_t n = 0;
  for (const auto& e : memory_)
    if (e.seq >= fromMark && e.text.find(text) != std::string::npos) ++n;
  return n;
}

bool Log::contains(std::string_view text, std::uint64_t fromMark) const { return count(text, fromMark) > 0; }

}  // namespace hp
