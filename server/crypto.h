#pragma once
// The few pieces of cryptography the service needs, from OpenSSL's libcrypto.
#include <optional>
#include <string>
#include <string_view>

namespace hp::services {

// SHA-256 of `data` as 64 lowercase hex digits: how a token is kept, so a copy of the database signs
// no one in.
std::string sha256Hex(std::string_view data);
// Compares two secrets in a time that does not depend on where they differ.
bool sameSecret(std::string_view a, std::string_view b);
// `bytes` random bytes from the system's generator, as lowercase hex.
std::string randomHex(std::size_t bytes);
// Standard base64 with its padding; null for anything else (a stray character, a bad length).
std::optional<std::string> base64Decode(std::string_view text);

}  // namespace hp::services
