/*
 * Wraps OpenSSL's hashing, random bytes and constant-time comparison, and decodes base64 by hand.
 * Failures of the library are thrown, while bad base64 is an ordinary null result.
 */
#include "server/crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>
#include <vector>

namespace hp::services {
namespace {

std::string hex(const unsigned char* data, std::size_t n) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  // High half first: the byte 0xA7 becomes "a7".
  for (std::size_t i = 0; i < n; ++i) out += kDigits[data[i] >> 4], out += kDigits[data[i] & 15];
  return out;
}

int sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::string sha256Hex(std::string_view data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  if (EVP_Digest(data.data(), data.size(), digest, &n, EVP_sha256(), nullptr) != 1)
    throw std::runtime_error("SHA-256 failed");
  return hex(digest, n);
}

bool sameSecret(std::string_view a, std::string_view b) {
  // CRYPTO_memcmp reads the same number of bytes from both, so unequal lengths must be ruled out
  // first.
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string randomHex(std::size_t bytes) {
  std::vector<unsigned char> buf(bytes);
  if (RAND_bytes(buf.data(), int(bytes)) != 1) throw std::runtime_error("the random generator failed");
  return hex(buf.data(), bytes);
}

std::optional<std::string> base64Decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  // At most two '=' count as padding; one anywhere else fails in sextet. Empty text decodes to an
  // empty string.
  std::size_t pad = 0;
  while (pad < 2 && pad < text.size() && text[text.size() - 1 - pad] == '=') ++pad;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  std::uint32_t acc = 0;
  for (std::size_t i = 0; i < text.size() - pad; ++i) {
    int v = sextet(text[i]);
    if (v < 0) return std::nullopt;
    acc = (acc << 6) | std::uint32_t(v);
    // Four characters make 24 bits, so three bytes. Clearing acc lets a short last group start
    // from zero.
    if (i % 4 == 3) out += char(acc >> 16), out += char(acc >> 8), out += char(acc), acc = 0;
  }
  // The last group: 2 or 3 characters give 1 or 2 bytes, their spare bits zero.
  if (pad == 2) {
    // "TQ==" gives 12 bits, 19 * 64 + 16 = 1232: the low four are zero and 1232 >> 4 is 77, "M".
    if (acc & 0xF) return std::nullopt;
    out += char(acc >> 4);
  } else if (pad == 1) {
    if (acc & 0x3) return std::nullopt;
    out += char(acc >> 10), out += char(acc >> 2);
  }
  return out;
}

}  // namespace hp::services
