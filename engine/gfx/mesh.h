#pragma once
// Render data that game code sets and the desktop front end draws. Headless builds keep it all,
// so game rules that switch renderers or set material parameters run and test without a window.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace hp {

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
};

// Triangles with per-vertex normals and colours, in the owner's local space.
struct Mesh {
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;
  std::vector<Color> colors;
  std::vector<unsigned> indices;

  void addQuad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Color color);  // counter-clockwise seen from the front
  void addBox(Vec3 center, Vec3 size, Color color);
  void append(const Mesh& other);
  std::size_t triangleCount() const { return indices.size() / 3; }
};

// The look a renderer shares with others: a colour, a hue angle, and named float parameters the game
// keeps for itself.
class Material {
 public:
  explicit Material(std::string name, Color color = {}) : name_(std::move(name)), color(color) {}
  const std::string& name() const { return name_; }
  void setFloat(const std::string& param, float v) { floats_[param] = v; }
  float getFloat(const std::string& param, float def = 0) const {
    auto it = floats_.find(param);
    return it == floats_.end() ? def : it->second;
  }

 private:
  std::string name_;
  std::map<std::string, float> floats_;

 public:
  Color color;
  float hueAngle = 0;  // degrees: turns the hue of every painted piece drawn with it
};

class MeshRenderer final : public Component {
 public:
  std::shared_ptr<const Mesh> mesh;
  std::shared_ptr<Material> material;
  bool castShadows = true;
};

// A picture on a quad facing the camera (or fixed, when billboard is false), centred on the object
// or `offset` from it. A fixed quad lies in the object's X-Y plane, turned by `yaw` about its Y axis.
class SpriteRenderer final : public Component {
 public:
  std::string sprite;  // picture name; the front end draws pictures it knows, a coloured quad otherwise
  std::vector<std::string> spareSprites;  // others game code switches to (a door's open look), made with the scene
  Vec2 size{1, 1};
  Color color;
  bool billboard = true;
  Vec3 offset{0, 0, 0};  // the quad's centre, in the object's local axes
  float yaw = 0;         // degrees, fixed quads only
};

// Named parameters of a character's animation, set and read by the game.
class Animator : public Component {
 public:
  void setFloat(const std::string& p, float v) { floats_[p] = v; }
  float getFloat(const std::string& p) const { return get(floats_, p); }
  void setBool(const std::string& p, bool v) { bools_[p] = v; }
  bool getBool(const std::string& p) const { return get(bools_, p); }
  void setTrigger(const std::string& p) { triggers_[p] = true; }
  // Consumes a trigger: true once per setTrigger.
  bool takeTrigger(const std::string& p) { return std::exchange(triggers_[p], false); }

 private:
  template <class M>
  static typename M::mapped_type get(const M& m, const std::string& p) {
    auto it = m.find(p);
    return it == m.end() ? typename M::mapped_type{} : it->second;
  }
  std::map<std::string, float> floats_;
  std::map<std::string, bool> bools_;
  std::map<std::string, bool> triggers_;
};

// The view the front end draws from; the first enabled camera with the highest depth wins.
class Camera final : public Component {
 public:
  float fieldOfView = 60;  // vertical, degrees
  float nearPlane = 0.05f, farPlane = 200;
  int depth = 0;
};

}  // namespace hp
