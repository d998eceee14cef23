// Randomly damaged copies of the school either load or stop with one clear line; nothing else happens
// to them (the sanitizer build turns any memory fault into a failure here).
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <string>

#include "scenes/level/level_builder.h"
#include "scenes/level/level_file.h"
#include "scenes/level/level_validate.h"
#include "tests/support/engine_fixture.h"

namespace {

std::string readSchool() {
  std::ifstream in(HP_SOURCE_DIR "/data/levels/school.txt", std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

std::string joinLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + '\n';
  return out;
}

// One to three damages of the kinds a hand edit or a broken copy makes.
std::string mutate(std::string text, std::mt19937& rng) {
  auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
  const std::string legend = " .#=DRE\t[]=#abz09Z\r";
  int damages = 1 + int(pick(3));
  for (int d = 0; d < damages && !text.empty(); ++d) {
    auto lines = linesOf(text);
    switch (pick(6)) {
      case 0: text[pick(text.size())] = char(pick(256)); break;                      // any byte
      case 1: text[pick(text.size())] = legend[pick(legend.size())]; break;          // a plausible typo
      case 2: lines.erase(lines.begin() + long(pick(lines.size()))), text = joinLines(lines); break;
      case 3: {
        auto at = pick(lines.size());
        lines.insert(lines.begin() + long(at), lines[at]);
        text = joinLines(lines);
        break;
      }
      case 4: text.resize(pick(text.size())); break;                                // truncated
      case 5: std::swap(lines[pick(lines.size())], lines[pick(lines.size())]), text = joinLines(lines); break;
    }
  }
  return text;
}

TEST(LevelFuzz, DamagedSchoolsLoadOrFailWithOneClearLine) {
  const std::string school = readSchool();
  ASSERT_FALSE(school.empty());
  const std::regex clear(R"(school\.txt:[0-9]+:[0-9]+: [^\n]+)");
  std::mt19937 rng(20240611);
  int loaded = 0, refused = 0, built = 0;
  for (int i = 0; i < 3000; ++i) {
    std::string copy = mutate(school, rng);
    try {
      auto level = hp::level::parseLevel(copy, "school.txt");
      hp::level::validateLevel(level);
      ++loaded;
      // Building takes a navigation mesh each time: a sample of the copies that load is enough.
      if (loaded % 20 == 0) {
        auto engine = hp::test::makeEngine();
        hp::level::buildLevel(*engine, level);
        ++built;
      }
    } catch (const hp::DataError& e) {
      ++refused;
      ASSERT_TRUE(std::regex_match(e.what(), clear)) << "copy " << i << ": " << e.what();
    }
  }
  // Both ends of the parser are exercised.
  EXPECT_GT(loaded, 100);
  EXPECT_GT(refused, 1000);
  EXPECT_GT(built, 10);
}

}  // namespace
