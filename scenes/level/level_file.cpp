// The level file's text: sections, the map and the key = value lines. What the cells mean together
// (doors, rooms, exits) is worked out in level_layout.cpp; what makes a level playable is checked in
// level_validate.cpp.
#include "scenes/level/level_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <sstream>

#include "scenes/data_file.h"
#include "scenes/level/level_layout.h"
#include "scenes/level/level_validate.h"

namespace hp::level {
namespace {

// The number is kept with the text so that rows can be trimmed or sorted into sections and still
// report their place in the file.
struct Line {
  std::string_view text;  // without the line break
  int number = 0;
};

// A view into the level text, not a copy, so it is valid only while that text lives.
struct Token {
  std::string_view text;
  SourcePos at;
};

// Line numbers start at 1, and blank lines are kept so that the numbers stay true. A final line
// break adds no extra line: "a\n" gives one line, "a\n\nb" gives three.
std::vector<Line> splitLines(std::string_view text) {
  std::vector<Line> lines;
  int number = 1;
  while (!text.empty()) {
    auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back({line, number++});
    // Needed to end the loop: npos + 1 wraps to 0, so the prefix removal would take nothing off
    // and the last line would repeat for ever.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// Where the text ends, for "the file stops before ..." messages.
SourcePos endOf(std::string_view text) {
  int line = 1 + int(std::count(text.begin(), text.end(), '\n'));
  auto lastBreak = text.rfind('\n');
  int column = int(lastBreak == std::string_view::npos ? text.size() : text.size() - lastBreak - 1) + 1;
  return {line, column};
}

// Visible ASCII is quoted; spaces, control characters and bytes above 0x7e are shown in hex. The
// cast to unsigned char stops a negative char from widening into eight hex digits, which would not
// fit the buffer.
std::string describe(char c) {
  char buf[8];
  if (c >= 0x21 && c <= 0x7e)
    std::snprintf(buf, sizeof buf, "'%c'", c);
  else
    std::snprintf(buf, sizeof buf, "0x%02x", unsigned(static_cast<unsigned char>(c)));
  return buf;
}

bool isSpace(char c) { return c == ' ' || c == '\t'; }

// Splits on spaces and tabs, keeping each piece's column.
std::vector<Token> tokens(std::string_view text, SourcePos start) {
  // The start is the position of text[0] in the file, so a piece at offset i lies at column start
  // + i.
  std::vector<Token> out;
  std::size_t i = 0;
  while (i < text.size()) {
    if (isSpace(text[i])) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < text.size() && !isSpace(text[j])) ++j;
    out.push_back({text.substr(i, j - i), {start.line, start.column + int(i)}});
    i = j;
  }
  return out;
}

std::optional<Tile> tileOf(char c) {
  switch (c) {
    case ' ': return Tile::Void;
    case '.': return Tile::Floor;
    case '#': return Tile::Wall;
    case '=': return Tile::Desk;
    case 'D': return Tile::Door;
    case 'R': return Tile::RoomEnter;
    case 'E': return Tile::ExitWall;
    default: return std::nullopt;
  }
}

// D, R and E are already tiles and so cannot be markers, while their lower-case forms can.
bool isMarker(char c) {
  bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  return alnum && !tileOf(c);
}

class Parser {
 public:
  // The text and the file name are held by reference, so both must outlive the parser. A byte
  // order mark left in place would hide the '[' of a header on the first line.
  Parser(std::string_view text, const std::string& file) : text_(text), file_(file) {
    if (text_.starts_with("\xEF\xBB\xBF")) text_.remove_prefix(3);  // editors that mark UTF-8 files
    level_.file = file;
  }

  LevelData run() {
    // Sections are first collected and then interpreted in a fixed order, so the file may give
    // them in any order. The [level] keys come first because the cell size limits the map, and the
    // map comes before the points because they look up its markers. The result is moved out at the
    // end, so a parser runs once.
    auto lines = splitLines(text_);
    if (std::all_of(lines.begin(), lines.end(), [](const Line& l) { return blank(l.text); }))
      fail({1, 1}, "the level file is empty");
    readSections(lines);
    for (const char* name : {"grid", "points"})
      if (!seen_.count(name)) fail(endOf(text_), "the file ends before its [", name, "] section");
    applyLevelKeys();
    readGrid(gridRows_);
    readPoints();
    resolveLayout(level_);
    return std::move(level_);
  }

 private:
  enum class Section { None, Level, Grid, Points };

  template <class... Parts>
  [[noreturn]] void fail(SourcePos at, const Parts&... what) const {
    std::ostringstream out;
    out << file_ << ':' << at.line << ':' << at.column << ": ";
    (out << ... << what);
    throw DataError(out.str());
  }

  static bool blank(std::string_view s) { return std::all_of(s.begin(), s.end(), isSpace); }

  // Outside the map, '#' starts a comment.
  static std::string_view stripComment(std::string_view s) { return s.substr(0, s.find('#')); }

  void readSections(const std::vector<Line>& lines) {
    Section section = Section::None;
    for (const Line& line : lines) {
      // Headers are recognised in the first column, even inside the map. That costs the map
      // nothing, as '[' is not a map character.
      if (!line.text.empty() && line.text[0] == '[') {
        section = header(line);
        continue;
      }
      // Map rows are kept raw, before comments are stripped, because '#' is a wall there. Blank
      // rows are kept too, since they may lie between two parts of the map.
      if (section == Section::Grid) {
        gridRows_.push_back(line);
        continue;
      }
      std::string_view content = stripComment(line.text);
      if (blank(content)) continue;
      if (section == Section::None) fail({line.number, 1}, "text before the first section; start with [level] or [grid]");
      keyValue(line, content, section == Section::Level ? levelKeys_ : pointKeys_);
    }
  }

  Section header(const Line& line) {
    std::string_view t = stripComment(line.text);
    while (!t.empty() && isSpace(t.back())) t.remove_suffix(1);
    static const std::map<std::string_view, Section> names{
        {"[level]", Section::Level}, {"[grid]", Section::Grid}, {"[points]", Section::Points}};
    auto it = names.find(t);
    if (it == names.end()) fail({line.number, 1}, "unknown section ", t, "; sections are [level], [grid], [points]");
    std::string name(t.substr(1, t.size() - 2));
    // emplace leaves an earlier entry in place, so the message can name the first header's line.
    // The stored line also serves later messages about the [grid] and [points] sections.
    if (auto [first, fresh] = seen_.emplace(name, line.number); !fresh)
      fail({line.number, 1}, "[", name, "] appears twice (first on line ", first->second, ")");
    return it->second;
  }

  using Keys = std::map<std::string, std::pair<std::vector<Token>, SourcePos>, std::less<>>;

  void keyValue(const Line& line, std::string_view content, Keys& into) {
    auto eq = content.find('=');
    if (eq == std::string_view::npos) fail({line.number, 1}, "expected 'name = value'");
    auto keyTokens = tokens(content.substr(0, eq), {line.number, 1});
    if (keyTokens.size() != 1) fail({line.number, 1}, "expected one name before '='");
    // The values start at offset eq + 1, which is column eq + 2 counting from 1. In "cell = 4" the
    // '=' is at offset 5, so the values start at column 7 and the 4 is reported at column 8. An
    // empty value list passes here and is judged by whoever reads the key.
    auto values = tokens(content.substr(eq + 1), {line.number, int(eq) + 2});
    const Token& key = keyTokens[0];
    if (auto it = into.find(key.text); it != into.end())
      fail(key.at, "'", key.text, "' is given twice (first on line ", it->second.second.line, ")");
    into.emplace(std::string(key.text), std::make_pair(std::move(values), key.at));
  }

  void readGrid(std::vector<Line> rows) {
    while (!rows.empty() && blank(rows.back().text)) rows.pop_back();
    // Blank rows are dropped from both ends, but those in the middle stay and become rows of Void.
    auto first = std::find_if(rows.begin(), rows.end(), [](const Line& l) { return !blank(l.text); });
    rows.erase(rows.begin(), first);
    if (rows.empty()) fail({seen_.at("grid"), 1}, "the [grid] section has no rows");
    // The navigation mesh's build time and memory grow with the map's area.
    const int most = int(kMaxMapExtent / level_.cellSize);
    // The limit is a length in world units, so larger cells allow fewer rows and columns.
    // rows[most] is the first row too many.
    if (int(rows.size()) > most)
      fail({rows[most].number, 1}, "the map is longer than ", kMaxMapExtent, " units (", most, " rows of this cell size)");
    for (const Line& r : rows)
      if (int(r.text.size()) > most)
        fail({r.number, most + 1}, "the map is wider than ", kMaxMapExtent, " units (", most, " cells of this cell size)");
    // Taken after trimming, so it is the file line of map row 0. Section rows are consecutive
    // lines, so a cell's line follows from its row.
    level_.gridLine = rows.front().number;
    level_.rows = int(rows.size());
    // The widest row sets the width, and shorter rows keep the Void fill on their right. The size
    // and the tiles must be in place before readCell starts writing.
    for (const Line& r : rows) level_.cols = std::max(level_.cols, int(r.text.size()));
    level_.tiles.assign(std::size_t(level_.rows) * level_.cols, Tile::Void);
    for (int row = 0; row < level_.rows; ++row) {
      std::string_view text = rows[row].text;
      for (int col = 0; col < int(text.size()); ++col) readCell(text[col], {col, row});
    }
  }

  // A character is either a tile or a marker. A marker is remembered by its position and the cell
  // under it becomes plain floor, so points written as markers stand on walkable ground.
  void readCell(char c, GridPos p) {
    SourcePos at = level_.sourceOf(p);
    if (auto t = tileOf(c)) {
      level_.tiles[level_.index(p)] = *t;
      return;
    }
    if (!isMarker(c))
      fail(at, "unknown map character ", describe(c),
                   " (map: ' ' outside, '.' floor, '#' wall, '=' desk, 'D' door, 'R' room entrance, 'E' exit wall, "
                   "letters and digits mark points)");
    if (auto it = markers_.find(c); it != markers_.end()) {
      SourcePos was = level_.sourceOf(it->second);
      fail(at, "marker ", describe(c), " appears twice in the map (first at ", was.line, ":", was.column, ")");
    }
    markers_.emplace(c, p);
    level_.tiles[level_.index(p)] = Tile::Floor;
  }

  // ---- [level] ----

  void applyLevelKeys() {
    struct Number {
      const char* key;
      float* into;
      float min, max;
    };
    const Number numbers[] = {
        {"cell", &level_.cellSize, 1, 10},
        {"wall_height", &level_.wallHeight, 2, 10},
        {"mop.zone", &level_.mopZoneRadius, 0.1f, 50},
        {"jumprope.zone", &level_.jumpRopeZoneRadius, 0.1f, 50},
    };
    struct Whole {
      const char* key;
      int* into;
      int min, max;
    };
    const Whole wholes[] = {{"nav.tile", &level_.navTile, 16, 255}, {"nav.crowd", &level_.crowdCapacity, 1, 1024}};
    // The map iterates in key order, so with several bad settings the one reported is the first by
    // name, not by line. Settings that are not given keep the defaults of LevelData.
    for (auto& [key, entry] : levelKeys_) {
      auto& [values, at] = entry;
      auto w = std::find_if(std::begin(wholes), std::end(wholes), [&](const Whole& k) { return key == k.key; });
      if (w != std::end(wholes)) {
        if (values.size() != 1) fail(at, "'", key, "' needs one number");
        *w->into = whole(values[0], w->min, w->max);
      } else if (key == "name") {
        level_.name = joined(values);
      } else if (key == "camera.near" || key == "camera.far") {
        Vec3& v = key == "camera.near" ? level_.cameraNear : level_.cameraFar;
        if (values.size() != 3) fail(at, "'", key, "' needs three numbers: x y z");
        for (int i = 0; i < 3; ++i) v[i] = number(values[i], -100, 100);
      } else {
        auto n = std::find_if(std::begin(numbers), std::end(numbers), [&](const Number& k) { return key == k.key; });
        if (n == std::end(numbers))
          fail(at, "unknown setting '", key, "' in [level] (name, cell, wall_height, camera.near, camera.far, "
                   "mop.zone, jumprope.zone, nav.tile, nav.crowd)");
        if (values.size() != 1) fail(at, "'", key, "' needs one number");
        *n->into = number(values[0], n->min, n->max);
      }
    }
  }

  // The name was split like any other value, so runs of spaces and tabs in it shrink to a single
  // space.
  static std::string joined(const std::vector<Token>& values) {
    std::string out;
    for (const Token& t : values) {
      if (!out.empty()) out += ' ';
      out += t.text;
    }
    return out;
  }

  float number(const Token& t, float min, float max) const {
    float v = 0;
    // The whole token must be consumed, which refuses "4x". from_chars also reads "inf" and "nan",
    // hence the finiteness check. Both ends of the range are allowed.
    auto [end, ec] = std::from_chars(t.text.data(), t.text.data() + t.text.size(), v);
    if (ec != std::errc{} || end != t.text.data() + t.text.size() || !std::isfinite(v))
      fail(t.at, "'", t.text, "' is not a number");
    if (v < min || v > max) fail(t.at, t.text, " is out of range ", min, " to ", max);
    return v;
  }

  // Reads through float, so "16.0" counts as whole and "16.5" does not. The limits in use stay far
  // below the point where a float skips whole numbers.
  int whole(const Token& t, int min, int max) const {
    const float v = number(t, float(min), float(max));
    if (v != std::floor(v)) fail(t.at, "'", t.text, "' is not a whole number");
    return int(v);
  }

  // ---- [points] ----

  void readPoints() {
    struct One {
      const char* key;
      Point* into;
      Facing* facing = nullptr;  // a spawn's optional facing after its marker
    };
    struct List {
      const char* key;
      std::vector<Point>* into;
      std::size_t min;
    };
    const One ones[] = {
        {"student.start", &level_.studentStart},
        {"spawn.easy", &level_.teacherSpawns[0], &level_.teacherFacings[0]},
        {"spawn.normal", &level_.teacherSpawns[1], &level_.teacherFacings[1]},
        {"spawn.hard", &level_.teacherSpawns[2], &level_.teacherFacings[2]},
        {"mop.home", &level_.mopHome},
    };
    // The student's first target is one of the first two notebooks, so a level needs two.
    const List lists[] = {
        {"notebooks", &level_.notebooks, 2},      {"exits", &level_.exits, 1},
        {"rooms", &level_.rooms, 0},              {"pickups", &level_.pickups, 0},
        {"teleports", &level_.teleports, 0},      {"wanderer.route", &level_.wandererRoute, 0},
        {"mop.route", &level_.mopRoute, 0},       {"jumprope.route", &level_.jumpRopeRoute, 0},
    };
    for (auto& [key, entry] : pointKeys_) {
      auto& [values, at] = entry;
      auto one = std::find_if(std::begin(ones), std::end(ones), [&](const One& o) { return key == o.key; });
      auto list = std::find_if(std::begin(lists), std::end(lists), [&](const List& l) { return key == l.key; });
      if (one != std::end(ones)) {
        // A second value is accepted for teacher spawns alone, whose entries carry a facing
        // pointer. Without it the facing keeps its default; every other count of values, zero
        // included, is refused.
        if (one->facing && values.size() == 2)
          *one->facing = facing(values[1]);
        else if (values.size() != 1)
          fail(at, "'", key, one->facing ? "' needs one marker and may give a facing after it" : "' needs one marker");
        *one->into = point(values[0]);
      } else if (list != std::end(lists)) {
        readList(key, values, *list->into);
      } else {
        fail(at, "unknown point '", key, "' in [points]");
      }
    }
    for (const One& o : ones) {
      // Giving mop.route makes mop.home required, even when the route is empty. A home without a
      // route is accepted here.
      bool optional = std::string_view(o.key) == "mop.home" && !pointKeys_.count("mop.route");
      if (!pointKeys_.count(o.key) && !optional) fail(pointsEnd(), "[points] has no '", o.key, "'");
    }
    for (const List& l : lists) {
      auto it = pointKeys_.find(l.key);
      if (l.min > 0 && it == pointKeys_.end()) fail(pointsEnd(), "[points] has no '", l.key, "'");
      // Catches a list that is present but too short: "notebooks = a" has one marker where two are
      // needed, and the message points at the key.
      if (it != pointKeys_.end() && l.into->size() < l.min)
        fail(it->second.second, "'", l.key, "' needs at least ", l.min, " markers");
    }
  }

  SourcePos pointsEnd() const { return {seen_.at("points"), 1}; }

  void readList(const std::string& key, const std::vector<Token>& values, std::vector<Point>& into) {
    // A repeat is refused within one list; here the same marker may still serve in several lists,
    // such as a route and mop.home.
    for (const Token& t : values) {
      Point p = point(t);
      if (std::any_of(into.begin(), into.end(), [&](const Point& q) { return q.marker == p.marker; }))
        fail(t.at, "marker ", describe(p.marker), " is listed twice in '", key, "'");
      into.push_back(p);
    }
  }

  Facing facing(const Token& t) const {
    for (Facing f : {Facing::North, Facing::East, Facing::South, Facing::West})
      if (t.text == facingName(f)) return f;
    fail(t.at, "'", t.text, "' is not a facing: north, east, south or west");
  }

  Point point(const Token& t) const {
    if (t.text.size() != 1 || !isMarker(t.text[0]))
      fail(t.at, "'", t.text, "' is not a marker: markers are single letters or digits (not D, E, R)");
    // A marker has to be drawn in the map before it can be named, so this depends on readGrid
    // having run.
    auto it = markers_.find(t.text[0]);
    if (it == markers_.end()) fail(t.at, "marker ", describe(t.text[0]), " is not in the map");
    return {t.text[0], it->second};
  }

  std::string_view text_;
  const std::string& file_;
  LevelData level_;
  std::map<std::string, int> seen_;  // section name -> its header's line
  std::map<char, GridPos> markers_;
  Keys levelKeys_, pointKeys_;
  std::vector<Line> gridRows_;
};

}  // namespace

// The names, yaws and steps all use the enum's value as index, so a change in its order has to be
// carried through all three functions. East has index 1, which gives a yaw of 90 degrees and a
// step of one column to the right.
const char* facingName(Facing f) {
  constexpr const char* names[] = {"north", "east", "south", "west"};
  return names[int(f)];
}

float facingYaw(Facing f) { return 90.0f * float(int(f)); }

GridPos facingStep(Facing f) {
  // Steps are {column, row}. North goes one row up the map, which lowers the row and raises the
  // world z.
  constexpr GridPos steps[] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
  return steps[int(f)];
}

bool walkable(Tile t) { return t == Tile::Floor || t == Tile::Door || t == Tile::RoomEnter; }

// Positions outside the map read as Void, so neighbours of an edge cell can be asked for without a
// bounds check.
Tile LevelData::tile(GridPos p) const { return inside(p) ? tiles[index(p)] : Tile::Void; }

Vec3 LevelData::center(GridPos p) const {
  // Rows count downwards in the file but z grows upwards on the map, so the row is flipped. With 3
  // rows and a cell size of 4, the bottom left cell (column 0, row 2) has its centre at x = 2, z =
  // 2, and the top row lies at z = 10.
  return {(float(p.col) + 0.5f) * cellSize, 0.0f, (float(rows - p.row) - 0.5f) * cellSize};
}

// Uses the same "file:line:column: what" form as the parser's own errors, for checks made after
// parsing.
std::string LevelData::messageAt(GridPos p, std::string_view what) const {
  SourcePos at = sourceOf(p);
  std::ostringstream out;
  out << file << ':' << at.line << ':' << at.column << ": " << what;
  return out.str();
}

// Parses and resolves the layout but does not check that the level is playable; loadLevel adds
// that step.
LevelData parseLevel(std::string_view text, const std::string& file) { return Parser(text, file).run(); }

LevelData loadLevel(const std::filesystem::path& file) {
  LevelData level = parseLevel(readDataFile(file, "the level file"), file.string());
  validateLevel(level);
  return level;
}

}  // namespace hp::level
