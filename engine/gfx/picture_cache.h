#pragma once
// Painted pictures kept between runs, one file a name in a cache folder, so a start reads them
// instead of painting them again. An entry holds the key of the recipe it was painted from and a
// checksum of its pixels: an entry of another recipe, or one damaged on disk, is painted afresh and
// written over, never shown.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "engine/gfx/picture_book.h"

namespace hp {

class PictureCache {
 public:
  explicit PictureCache(std::filesystem::path dir) : dir_(std::move(dir)) {}

  // What `sheet` paints: the stored copy when it is whole and of this very recipe, else painted now
  // and stored for the next run.
  Picture get(std::string_view name, const Sheet& sheet);
  // Makes sure the entry is there and whole, painting it when it is not.
  void keep(std::string_view name, const Sheet& sheet);
  // The file that holds the entry of that name.
  std::filesystem::path fileOf(std::string_view name) const;

 private:
  std::optional<Picture> read(const std::filesystem::path& file, const Sheet& sheet) const;
  void write(const std::filesystem::path& file, std::uint64_t key, const Picture& pic);

  std::filesystem::path dir_;
  std::atomic<bool> writeFailed_ = false;  // said once; the pictures are still painted and shown
};

}  // namespace hp
