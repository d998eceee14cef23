#include "engine/core/log.h"

#include <cstdio>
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

bool Log::openFile(const std::filesystem::path& file) {
  closeFile();
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  filePath_ = file;
  if (std::filesystem::exists(filePath_, ec)) std::filesystem::rename(filePath_, file.string() + ".1", ec);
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
