#pragma once
// Small levels drawn as text, and a headless scene that walks agents on them.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_obstacle.h"
#include "engine/nav/nav_mesh_surface.h"
#include "engine/nav/navigation_system.h"
#include "tests/support/engine_fixture.h"

namespace hp::test {

// One character per square cell of kCell units; row r spans z in [r, r+1) cells, column c spans x.
//   '.' floor   '#' wall (2 high)   ' ' nothing (a gap no agent crosses)
//   a letter: floor with a named point at the cell's centre
struct GridLevel {
  static constexpr float kCell = 2;
  NavMeshBuildInput input;
  std::map<char, Vec3> marks;
  std::vector<std::string> rows;

  explicit GridLevel(std::initializer_list<std::string_view> lines) {
    for (std::string_view l : lines) rows.emplace_back(l);
    for (int r = 0; r < int(rows.size()); ++r)
      for (int c = 0; c < int(rows[r].size()); ++c) {
        const char ch = rows[r][c];
        if (ch == ' ') continue;
        const Vec3 lo{c * kCell, 0, r * kCell}, hi{(c + 1) * kCell, 0, (r + 1) * kCell};
        input.addBox(lo - Vec3{0, 0.2f, 0}, hi, NavArea::Walkable);
        if (ch == '#') input.addBox(lo, hi + Vec3{0, 2, 0}, NavArea::Blocking);
        if (ch != '.' && ch != '#') marks[ch] = centre(c, r);
      }
  }
  static Vec3 centre(int c, int r) { return {(c + 0.5f) * kCell, 0, (r + 0.5f) * kCell}; }
  Vec3 at(char mark) const {
    auto it = marks.find(mark);
    EXPECT_NE(it, marks.end()) << "no mark " << mark;
    return it == marks.end() ? Vec3{} : it->second;
  }
  // The character of the cell under a point (' ' outside the grid).
  char cellAt(Vec3 p) const {
    const int c = int(std::floor(p.x / kCell)), r = int(std::floor(p.z / kCell));
    if (r < 0 || r >= int(rows.size()) || c < 0 || c >= int(rows[r].size())) return ' ';
    return rows[r][c];
  }
};

inline std::unique_ptr<NavMesh> buildMesh(const GridLevel& level) {
  NavMeshBuild b = NavMesh::build(level.input);
  EXPECT_EQ(b.error, "");
  return std::move(b.mesh);
}

// Tests that hold for crowd agents and for agents that walk alone run with both (GetParam(): inCrowd).
class NavWalkers : public ::testing::TestWithParam<bool> {};
inline std::string walkerName(const ::testing::TestParamInfo<bool>& info) { return info.param ? "InCrowd" : "Alone"; }

// A headless engine with the level's mesh on a surface object.
struct NavScene {
  std::unique_ptr<Engine> engine = makeEngine();
  GameObject* levelObject = nullptr;
  bool inCrowd = true;  // for the agents made from now on

  explicit NavScene(const GridLevel& level, bool carveBesideFrames = false) {
    levelObject = &engine->createObject("Level");
    auto& surface = levelObject->addComponent<NavMeshSurface>();
    surface.carveBesideFrames = carveBesideFrames;
    EXPECT_EQ(surface.build(level.input), "");
  }
  NavMesh& mesh() { return *engine->system<NavigationSystem>().mesh(); }
  NavMeshAgent& agent(Vec3 at, std::string name = "Agent") {
    GameObject& g = engine->createObject(std::move(name));
    g.transform().setPosition(at);
    auto& a = g.addComponent<NavMeshAgent>();
    a.inCrowd = inCrowd;
    if (!inCrowd) engine->frame(0);  // leaves the crowd at the next frame; a test may plan at once
    return a;
  }
  NavMeshObstacle& obstacle(Vec3 at, float radius, bool enabled = true) {
    GameObject& g = engine->createObject("Obstacle");
    g.transform().setPosition(at);
    auto& o = g.addComponent<NavMeshObstacle>();
    o.radius = radius;
    o.setEnabled(enabled);
    return o;
  }
  void frames(int n) { run(*engine, n); }
  // Steps frames until `done` holds, calling `each` after every frame; false when `seconds` ran out.
  bool runUntil(const std::function<bool()>& done, double seconds, const std::function<void()>& each = {}) {
    for (int i = 0; i < int(seconds * 60); ++i) {
      engine->frame(1.0f / 60);
      if (each) each();
      if (done()) return true;
    }
    return false;
  }
};

inline float flatDistance(Vec3 a, Vec3 b) { return glm::length(Vec2{a.x - b.x, a.z - b.z}); }

// The agent stands still with nothing left to walk.
inline bool arrived(const NavMeshAgent& a) { return !a.hasPath() && glm::length(a.velocity()) < 0.05f; }

}  // namespace hp::test
