#pragma once
// Bigger schools for the scaling benchmarks, made from the school file: its map laid out 1, 2 or 4
// times (side by side, then a second row, a strip of outside between copies so the first one's exits
// stay in an outer wall), only the first copy keeping the markers, exits and room entrances. The game plays in the first copy; the others are there to be loaded, collided with and
// walked over by the engine's loops.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace hp::bench {

inline std::string readText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The school file's text with its map tiled `copies` times (1, 2 or 4).
inline std::string tiledSchool(const std::string& school, int copies) {
  std::istringstream in(school);
  std::vector<std::string> head, grid, tail;
  std::vector<std::string>* part = &head;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("[points]", 0) == 0) part = &tail;
    part->push_back(line);
    if (line.rfind("[grid]", 0) == 0) part = &grid;
  }
  while (!grid.empty() && grid.back().empty()) grid.pop_back();
  std::size_t width = 0;
  for (const std::string& row : grid) width = std::max(width, row.size());
  auto bare = [](char c) {  // a later copy: plain walls and floor, doors kept
    if (c == 'E') return '#';
    if (c == ' ' || c == '.' || c == '#' || c == '=' || c == 'D') return c;
    return '.';
  };
  const int across = copies > 1 ? 2 : 1, down = copies > 2 ? 2 : 1;
  std::string out;
  for (const std::string& line : head) out += line + '\n';
  for (int ty = 0; ty < down; ++ty) {
    if (ty) out += std::string(width * across + 1, ' ') + '\n';
    for (const std::string& row : grid) {
      std::string padded = row + std::string(width - row.size(), ' ');
      for (int tx = 0; tx < across; ++tx) {
        std::string copy = padded;
        if (tx || ty)
          for (char& c : copy) c = bare(c);
        out += (tx ? " " : "") + copy;
      }
      out += '\n';
    }
  }
  out += '\n';
  for (const std::string& line : tail) out += line + '\n';
  return out;
}

// A copy of the data folder whose tuning names the tiled school, made once per size.
inline std::filesystem::path tiledDataDir(int copies) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("hp_bench_school_x" + std::to_string(copies));
  fs::remove_all(dir);
  fs::copy(HP_SOURCE_DIR "/data", dir, fs::copy_options::recursive);
  const std::string name = "levels/school_x" + std::to_string(copies) + ".txt";
  std::ofstream(dir / name) << tiledSchool(readText(dir / "levels/school.txt"), copies);
  std::string tuning = readText(dir / "tuning.toml");
  const std::string from = "\"levels/school.txt\"";
  tuning.replace(tuning.find(from), from.size(), '"' + name + '"');
  std::ofstream(dir / "tuning.toml") << tuning;
  return dir;
}

}  // namespace hp::bench
