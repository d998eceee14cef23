#pragma once
// Who this player is to the online game service: a random id and a secret token the game makes at its
// first sign-in (no password to remember), and the name other players see. They live in a file of
// their own in the data directory, readable by this user only; the token is never logged.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace hp::gameservices {

struct Identity {
  std::string player;  // 32 lowercase hex digits
  std::string token;   // 64 lowercase hex digits
  std::string name;    // "Teacher-" and the id's first four digits
};

// `bytes` random bytes from the kernel's generator as lowercase hex; empty when it cannot give them.
std::string randomHex(std::size_t bytes);

// A new identity; empty when the random generator failed (`error` says so).
std::optional<Identity> makeIdentity(std::string& error);

// The identity kept in `file`: empty when there is none, or (with `error` set) when it cannot be read.
// A file that others may read is made private again.
std::optional<Identity> loadIdentity(const std::filesystem::path& file, std::string& error);

// Writes `identity` to `file` with mode 0600, whole or not at all. False with `error` on failure.
bool saveIdentity(const std::filesystem::path& file, const Identity& identity, std::string& error);

}  // namespace hp::gameservices
