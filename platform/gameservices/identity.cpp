/*
 * Makes a player's identity from kernel random bytes and keeps it as a JSON file. Loading accepts
 * only ids and tokens of the shape that makeIdentity produces. A missing file leaves the error
 * text untouched, which tells a first run from a damaged file.
 */
#include "platform/gameservices/identity.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <vector>

namespace hp::gameservices {
namespace fs = std::filesystem;

namespace {

bool isHex(const std::string& s, std::size_t length) {
  return s.size() == length && s.find_first_not_of("0123456789abcdef") == std::string::npos;
}

std::string errnoText(const std::string& what) { return what + ": " + std::strerror(errno); }

}  // namespace

std::string randomHex(std::size_t bytes) {
  std::vector<unsigned char> raw(bytes);
  std::size_t got = 0;
  // getrandom may be interrupted or return fewer bytes than asked, so the loop continues from what
  // it has.
  while (got < bytes) {
    ssize_t n = getrandom(raw.data() + got, bytes - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return {};
    got += std::size_t(n);
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  // High half first: byte 0x3f becomes "3f", so the text is twice as long as the bytes.
  for (unsigned char b : raw) hex += {kDigits[b >> 4], kDigits[b & 15]};
  return hex;
}

std::optional<Identity> makeIdentity(std::string& error) {
  Identity id{randomHex(16), randomHex(32), {}};
  if (id.player.empty() || id.token.empty()) {
    error = "the system's random generator gave no bytes";
    return std::nullopt;
  }
  id.name = "Teacher-" + id.player.substr(0, 4);
  return id;
}

std::optional<Identity> loadIdentity(const fs::path& file, std::string& error) {
  std::error_code ec;
  if (!fs::exists(file, ec)) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in && !in.eof()) {
    error = "cannot read " + file.string();
    return std::nullopt;
  }
  // With exceptions off, bad JSON gives a discarded value, which is not an object. A missing key
  // reads as null and fails the string test.
  auto json = nlohmann::json::parse(text, nullptr, false);
  Identity id;
  if (json.is_object() && json["player"].is_string() && json["token"].is_string() && json["name"].is_string()) {
    id = {json["player"], json["token"], json["name"]};
  }
  // Anything rejected above left the id empty, so this one check catches it too.
  if (!isHex(id.player, 32) || !isHex(id.token, 64) || id.name.empty()) {
    error = file.string() + " is not an identity of this game";
    return std::nullopt;
  }
  struct stat st {};
  // The mask covers group and others: mode 0644 leaves 044, so the file is set back to 0600.
  if (::stat(file.c_str(), &st) == 0 && (st.st_mode & 077)) ::chmod(file.c_str(), 0600);
  return id;
}

bool saveIdentity(const fs::path& file, const Identity& identity, std::string& error) {
  const std::string text =
      nlohmann::json{{"player", identity.player}, {"token", identity.token}, {"name", identity.name}}.dump() + "\n";
  // A sibling in the same directory, so the rename can replace the old file in one step.
  const fs::path temp = file.string() + ".new";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = errnoText("cannot write " + temp.string());
    return false;
  }
  // The mode given to open counts only for a new file, so fchmod covers a leftover one. fsync
  // comes before the rename so that the real name never points at unwritten data.
  bool ok = ::fchmod(fd, 0600) == 0 && ::write(fd, text.data(), text.size()) == ssize_t(text.size()) && ::fsync(fd) == 0;
  if (!ok) error = errnoText("cannot write " + temp.string());
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = errnoText("cannot write " + temp.string());
  }
  if (ok && ::rename(temp.c_str(), file.c_str()) != 0) {
    ok = false;
    error = errnoText("cannot replace " + file.string());
  }
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

}  // namespace hp::gameservices
