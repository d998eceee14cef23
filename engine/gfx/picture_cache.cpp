#include "engine/gfx/picture_cache.h"

#include <cctype>
#include <cstring>
#include <vector>

#include "engine/core/atomic_write.h"
#include "engine/core/bounded_read.h"
#include "engine/core/log.h"

namespace hp {
namespace {

// An entry: this header, then the pixels as Picture holds them. Numbers are in the machine's own
// byte order; an entry from another machine fails the magic or the checksum and is painted afresh.
constexpr char kMagic[8] = {'H', 'P', 'P', 'I', 'C', '\r', '\n', 1};
struct Header {
  char magic[8];
  std::uint64_t key;  // Sheet::key() of the recipe painted
  std::uint32_t width, height;
  std::uint64_t checksum;  // of the pixels
};
static_assert(sizeof(Header) == 32);

// FNV-1a over 64-bit words, then the odd bytes: a damaged byte anywhere changes it.
std::uint64_t checksum(const unsigned char* p, std::size_t n) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  std::size_t i = 0;
  for (std::uint64_t w; i + 8 <= n; i += 8) {
    std::memcpy(&w, p + i, 8);
    h = (h ^ w) * 0x100000001b3ull;
  }
  for (; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
  return h;
}

std::size_t pixelBytes(int w, int h) { return std::size_t(w) * std::size_t(h) * 4; }

}  // namespace

std::filesystem::path PictureCache::fileOf(std::string_view name) const {
  std::string file(name);
  for (char& c : file)
    if (!std::isalnum((unsigned char)c) && c != '-') c = '_';  // two names may share a file: the key tells them apart
  return dir_ / (file + ".pic");
}

Picture PictureCache::get(std::string_view name, const Sheet& sheet) {
  const std::filesystem::path file = fileOf(name);
  if (auto kept = read(file, sheet)) return std::move(*kept);
  Picture pic = sheet.paint();
  write(file, sheet.key(), pic);
  return pic;
}

// Missing, or larger than this recipe's entry (of an older recipe), is quiet; so is an entry of
// another recipe. One that claims to be of this recipe and is not whole was damaged on disk.
void PictureCache::keep(std::string_view name, const Sheet& sheet) {
  const std::filesystem::path file = fileOf(name);
  if (!read(file, sheet)) write(file, sheet.key(), sheet.paint());
}

std::optional<Picture> PictureCache::read(const std::filesystem::path& file, const Sheet& sheet) const {
  const std::size_t bytes = pixelBytes(sheet.width(), sheet.height());
  BoundedRead r = readBoundedFile(file, sizeof(Header) + bytes);
  if (!r) return std::nullopt;
  Header h{};
  if (r.bytes.size() >= sizeof h) std::memcpy(&h, r.bytes.data(), sizeof h);
  const bool ours = std::memcmp(h.magic, kMagic, sizeof kMagic) == 0;
  if (ours && (h.key != sheet.key() || int(h.width) != sheet.width() || int(h.height) != sheet.height()))
    return std::nullopt;
  if (ours && r.bytes.size() == sizeof h + bytes) {
    const auto* px = reinterpret_cast<const unsigned char*>(r.bytes.data()) + sizeof h;
    if (checksum(px, bytes) == h.checksum) return Picture{sheet.width(), sheet.height(), {px, px + bytes}};
  }
  log::warning("pictures: cached " + file.string() + " is damaged; painted afresh");
  return std::nullopt;
}

void PictureCache::write(const std::filesystem::path& file, std::uint64_t key, const Picture& pic) {
  Header h{};
  std::memcpy(h.magic, kMagic, sizeof kMagic);
  h.key = key;
  h.width = std::uint32_t(pic.width), h.height = std::uint32_t(pic.height);
  h.checksum = checksum(pic.rgba.data(), pic.rgba.size());
  std::vector<unsigned char> bytes(sizeof h + pic.rgba.size());
  std::memcpy(bytes.data(), &h, sizeof h);
  std::memcpy(bytes.data() + sizeof h, pic.rgba.data(), pic.rgba.size());
  std::error_code ec;
  std::filesystem::create_directories(dir_, ec);
  std::string error = ec ? "cannot create " + dir_.string() + ": " + ec.message() : "";
  if ((error.empty() && writeAtomically(file, bytes, error, false)) || writeFailed_.exchange(true)) return;
  log::warning("pictures: " + error + "; pictures are painted again next time");
}

}  // namespace hp
