#include "engine/core/wal_check.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>

namespace hp {
namespace fs = std::filesystem;

namespace {

// Sizes and numbers of SQLite's documented file formats (the log and its shared-memory index).
constexpr std::size_t kLogHeader = 32, kFrameHeader = 24, kIndexHeader = 48;
constexpr std::uint32_t kLogMagic = 0x377f0682, kFormat = 3007000;

using Bytes = std::string;

std::optional<Bytes> readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::uint32_t word(const char* p, bool bigEndian) {
  auto b = [p](int i) { return std::uint32_t(static_cast<unsigned char>(p[i])); };
  return bigEndian ? b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3) : b(3) << 24 | b(2) << 16 | b(1) << 8 | b(0);
}
std::uint32_t be32(const char* p) { return word(p, true); }

struct Sum {
  std::uint32_t s0 = 0, s1 = 0;
  bool matches(const char* stored) const { return s0 == be32(stored) && s1 == be32(stored + 4); }
};

Sum checksum(const char* p, std::size_t n, bool bigEndian, Sum c) {
  for (std::size_t i = 0; i + 8 <= n; i += 8) {
    c.s0 += word(p + i, bigEndian) + c.s1;
    c.s1 += word(p + i + 4, bigEndian) + c.s0;
  }
  return c;
}

struct WalFile {
  const Bytes& bytes;
  bool bigEndian = false;
  std::size_t pageSize = 0;

  bool headerValid() {
    if (bytes.size() < kLogHeader || (be32(bytes.data()) | 1) != (kLogMagic | 1)) return false;
    bigEndian = be32(bytes.data()) & 1;
    pageSize = be32(bytes.data() + 8);
    return be32(bytes.data() + 4) == kFormat && pageSize >= 512 && pageSize <= 65536 &&
           (pageSize & (pageSize - 1)) == 0 && checksum(bytes.data(), 24, bigEndian, {}).matches(bytes.data() + 24);
  }
  std::size_t frames() const { return (bytes.size() - kLogHeader) / (kFrameHeader + pageSize); }
  const char* frame(std::size_t i) const { return bytes.data() + kLogHeader + i * (kFrameHeader + pageSize); }
  bool isCommit(std::size_t i) const { return be32(frame(i) + 4) != 0; }
  // Frame i verified the way SQLite does, from the running checksum of the frames before it.
  bool valid(std::size_t i, Sum before) const {
    const char* f = frame(i);
    if (std::memcmp(f + 8, bytes.data() + 16, 8) != 0) return false;  // salts of another generation
    Sum s = checksum(f + kFrameHeader, pageSize, bigEndian, checksum(f, 8, bigEndian, before));
    return s.matches(f + 16);
  }
  Sum storedSum(std::size_t i) const { return {be32(frame(i) + 16), be32(frame(i) + 20)}; }
};

// The number of frames the last writer had committed, as its index says, when the index belongs to
// the log's current generation (or the log's header cannot say).
std::optional<std::uint32_t> indexedFrames(const fs::path& shm, const Bytes& log) {
  auto index = readAll(shm);
  if (!index || index->size() < 2 * kIndexHeader) return std::nullopt;
  const char* h = index->data();
  std::uint32_t version, frames;
  std::memcpy(&version, h, 4);
  std::memcpy(&frames, h + 16, 4);
  if (std::memcmp(h, h + kIndexHeader, kIndexHeader) != 0 || version != kFormat || h[12] != 1) return std::nullopt;
  if (log.size() >= kLogHeader && std::memcmp(h + 32, log.data() + 16, 8) != 0) return std::nullopt;
  return frames;
}

}  // namespace

std::string walLoss(const fs::path& db) {
  const fs::path wal = db.string() + "-wal";
  std::optional<Bytes> bytes = readAll(wal);
  const Bytes log = bytes.value_or(Bytes());
  const std::uint32_t indexed = indexedFrames(db.string() + "-shm", log).value_or(0);
  if (!bytes) return indexed > 0 ? "is missing" : "";
  if (log.empty()) return indexed > 0 ? "is empty" : "";
  WalFile l{log};
  if (!l.headerValid()) return "has a damaged header";
  // Where SQLite stops reading, and the last commit it will have read by then.
  std::size_t n = l.frames(), stop = 0, committed = 0;
  // The chain of checksums starts from the header's.
  for (Sum s{be32(log.data() + 24), be32(log.data() + 28)}; stop < n && l.valid(stop, s); s = l.storedSum(stop++))
    if (l.isCommit(stop)) committed = stop + 1;
  for (std::size_t i = stop + 1; i < n; ++i)
    if (l.isCommit(i) && l.valid(i, l.storedSum(i - 1)))
      return "is damaged at frame " + std::to_string(stop + 1) + " of " + std::to_string(n);
  if (indexed > committed)
    return "holds " + std::to_string(committed) + " of the " + std::to_string(indexed) + " frames its index lists";
  return "";
}

}  // namespace hp
