#include "engine/render/scene_renderer.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace hp::render {
namespace {

// ---- the look of the world ----
constexpr Vec3 kSky{0.63f, 0.72f, 0.8f};              // clear colour, and what fog fades to
constexpr Vec3 kToLight{-0.38f, 0.86f, -0.34f};       // towards the sun: above, behind-left of a +Z view
constexpr Vec3 kLight{0.78f, 0.75f, 0.68f};
constexpr Vec3 kAmbient{0.42f, 0.44f, 0.5f};
constexpr Vec2 kFogRange{30, 110};                   // world units from the eye
constexpr float kBlobStrength = 0.38f;
constexpr float kBlobMaxFootprint = 2.5f;  // wider things (floors, walls) cast no blob
constexpr int kBlobSide = 64;               // texels of the blob's picture, each way
constexpr Vec2 kNoFog{1e30f, 2e30f};        // a fog range no distance reaches
// ---- the walk ----
constexpr float kStride = 0.6f;       // build units per step
constexpr float kFullWalkSpeed = 1.2f;  // build units per second that swing the limbs fully
constexpr float kTeleport = 3.0f;     // a jump longer than this in one frame is not walking

const char* kLitVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
uniform mat4 uModel, uViewProj;
uniform mat3 uNormalMat;
uniform vec4 uTint;
uniform float uHue;
uniform vec3 uToLight, uLight, uAmbient, uEye;
out vec4 vColor;
out vec3 vWorld;
vec3 hueRotate(vec3 c, float a) {
  const vec3 k = vec3(0.57735);
  float ca = cos(a);
  return c * ca + cross(k, c) * sin(a) + k * dot(k, c) * (1.0 - ca);
}
// Lit per corner, not per pixel (a software GL shades every pixel on the CPU): every face is flat,
// its corners share its normal, so the light is the same across it either way. Only the fog,
// which follows the distance, is left to the pixels.
void main() {
  vec4 w = uModel * vec4(aPos, 1.0);
  vWorld = w.xyz;
  vec3 n = normalize(uNormalMat * aNormal);
  if (dot(n, uEye - w.xyz) < 0.0) n = -n;  // faces are two-sided: light the side that is seen
  vec3 base = clamp(hueRotate(aColor.rgb * uTint.rgb, uHue), 0.0, 1.0);
  vColor = vec4(base * (uAmbient + uLight * max(dot(n, uToLight), 0.0)), aColor.a * uTint.a);
  gl_Position = uViewProj * w;
})";

const char* kLitFs = R"(#version 330 core
in vec4 vColor;
in vec3 vWorld;
uniform vec3 uEye, uFog;
uniform vec2 uFogRange;
out vec4 fragColor;
void main() {
  float fog = clamp((length(uEye - vWorld) - uFogRange.x) / (uFogRange.y - uFogRange.x), 0.0, 1.0);
  fragColor = vec4(mix(vColor.rgb, uFog, fog), vColor.a);
})";

// A unit quad (-0.5..0.5) spanned by two world axes around a centre.
const char* kQuadVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
uniform mat4 uViewProj;
uniform vec3 uCentre, uAxisX, uAxisY;
out vec2 vQuad;
out vec3 vWorld;
void main() {
  vQuad = aPos.xy;
  vWorld = uCentre + aPos.x * uAxisX + aPos.y * uAxisY;
  gl_Position = uViewProj * vec4(vWorld, 1.0);
})";

const char* kSpriteFs = R"(#version 330 core
in vec2 vQuad;
in vec3 vWorld;
uniform sampler2D uTex;
uniform vec4 uColor;
uniform vec3 uEye, uFog;
uniform vec2 uFogRange;
out vec4 fragColor;
void main() {
  vec4 c = texture(uTex, vec2(vQuad.x + 0.5, 0.5 - vQuad.y)) * uColor;
  if (c.a < 0.01) discard;
  float fog = clamp((length(uEye - vWorld) - uFogRange.x) / (uFogRange.y - uFogRange.x), 0.0, 1.0);
  fragColor = vec4(mix(c.rgb, uFog, fog), c.a);
})";

const char* kScreenVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
out vec2 vScreen;
void main() {
  vScreen = aPos.xy * 2.0;
  gl_Position = vec4(vScreen, 0.0, 1.0);
})";

// Distance 0 in the centre to 1 in the corners; the edge fades in from (1 - smoothness) inwards.
const char* kVignetteFs = R"(#version 330 core
in vec2 vScreen;
uniform vec4 uColor;
uniform float uIntensity, uSmoothness;
out vec4 fragColor;
void main() {
  float d = length(vScreen) * 0.70710678;
  float start = max(0.0, 0.85 - uSmoothness);
  fragColor = vec4(uColor.rgb, uIntensity * smoothstep(start, 1.0, d));
})";

// A shadow's darkness across its quad: full out to 0.35 of the radius, fading to none at the rim.
// Drawn with the sprites' program, which saves the GL a program of its own for it.
Picture blobPicture() {
  Picture p{kBlobSide, kBlobSide, std::vector<unsigned char>(std::size_t(kBlobSide) * kBlobSide * 4, 255)};
  for (int y = 0; y < kBlobSide; ++y)
    for (int x = 0; x < kBlobSide; ++x) {
      Vec2 at{(float(x) + 0.5f) / kBlobSide * 2 - 1, (float(y) + 0.5f) / kBlobSide * 2 - 1};
      float t = std::clamp((glm::length(at) - 0.35f) / 0.65f, 0.0f, 1.0f);
      p.rgba[(std::size_t(y) * kBlobSide + x) * 4 + 3] = (unsigned char)std::lround(255 * (1 - t * t * (3 - 2 * t)));
    }
  return p;
}

GpuMesh unitQuad() {
  Mesh m;
  m.addQuad({-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}, {});
  return upload(m);
}

float yawOf(const Transform& t) {
  Vec3 f = t.forward();
  return std::atan2(f.x, f.z) * kRad2Deg;
}

Vec3 scaleOf(const glm::mat4& m) { return {glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))}; }

}  // namespace

struct SceneRenderer::Scene {
  std::vector<const MeshRenderer*> meshes;
  std::vector<const FigureRenderer*> figures;
  std::vector<const SpriteRenderer*> sprites;
  const Camera* camera = nullptr;
  const Vignette* vignette = nullptr;
};

View makeView(const Camera* camera, float aspect) {
  View v;
  float fov = 60, nearPlane = 0.05f, farPlane = 200;
  Vec3 forward = glm::normalize(Vec3{0, -0.45f, 1});
  v.eye = {0, 6, -11};
  v.up = {0, 1, 0};
  if (camera) {
    const Transform& t = camera->transform();
    v.eye = t.position();
    forward = t.forward();
    v.up = t.up();
    fov = camera->fieldOfView;
    nearPlane = camera->nearPlane;
    farPlane = camera->farPlane;
  }
  v.view = glm::lookAtLH(v.eye, v.eye + forward, v.up);
  v.proj = glm::perspectiveLH_NO(glm::radians(std::clamp(fov, 1.0f, 179.0f)), std::max(aspect, 0.01f),
                                 std::max(nearPlane, 0.001f), std::max(farPlane, nearPlane + 0.01f));
  v.viewProj = v.proj * v.view;
  v.right = glm::normalize(glm::cross(v.up, forward));  // left-handed: up × forward points right
  v.up = glm::normalize(glm::cross(forward, v.right));
  return v;
}

SceneRenderer::SceneRenderer(TextureCache& textures, const FigureKinds& figures)
    : textures_(textures),
      figures_(figures),
      lit_(kLitVs, kLitFs),
      sprite_(kQuadVs, kSpriteFs),
      vignette_(kScreenVs, kVignetteFs),
      quad_(unitQuad()),
      blob_(makeTexture(blobPicture())) {
  // Not its smaller levels: seen at a slant, a level small enough across is too small along, and
  // the shadow spreads. The fade is smooth enough not to shimmer.
  glBindTexture(GL_TEXTURE_2D, blob_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
}

SceneRenderer::~SceneRenderer() { glDeleteTextures(1, &blob_); }

void SceneRenderer::collect(Engine& engine, Scene& s) const {
  auto visit = [&](auto& self, const GameObject& g) -> void {
    if (!g.activeInHierarchy()) return;
    // One look at each component's type (the drawn ones are final) instead of a cast to each in turn:
    // this walks every object of the scenes every frame.
    for (auto& c : g.components()) {
      if (!c->isActiveAndEnabled()) continue;
      const std::type_info& type = typeid(*c);
      if (type == typeid(MeshRenderer)) {
        if (auto* m = static_cast<const MeshRenderer*>(c.get()); m->mesh) s.meshes.push_back(m);
      } else if (type == typeid(FigureRenderer)) {
        s.figures.push_back(static_cast<const FigureRenderer*>(c.get()));
      } else if (type == typeid(SpriteRenderer)) {
        s.sprites.push_back(static_cast<const SpriteRenderer*>(c.get()));
      } else if (type == typeid(Camera)) {
        if (auto* cam = static_cast<const Camera*>(c.get()); !s.camera || cam->depth > s.camera->depth) s.camera = cam;
      } else if (type == typeid(Vignette) && !s.vignette) {
        s.vignette = static_cast<const Vignette*>(c.get());
      }
    }
    for (const Transform* child : g.transform().children()) self(self, child->gameObject());
  };
  for (GameObject* root : engine.roots()) visit(visit, *root);
}

void SceneRenderer::draw(Engine& engine, glm::ivec2 viewport) {
  Scene scene;
  collect(engine, scene);
  stats_ = {};
  if (!scene.camera && !warnedNoCamera_) {
    log::info("render: no camera in the scene; drawing from a default view");
    warnedNoCamera_ = true;
  }
  unsigned passes = 0;
  if (!scene.meshes.empty() || !scene.figures.empty()) passes |= kOpaque | kShadows;
  if (!scene.sprites.empty()) passes |= kSprites;
  if (scene.vignette) passes |= kVignette;
  warmUp(passes);
  view_ = makeView(scene.camera, float(viewport.x) / float(std::max(viewport.y, 1)));
  const View& view = view_;

  glViewport(0, 0, viewport.x, viewport.y);
  glClearColor(kSky.x, kSky.y, kSky.z, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  blobs_.clear();
  beginOpaque(view);
  placeMeshes(scene, view);
  // The figures before the school: the teacher stands right in front of the camera.
  drawFigures(engine, scene);
  drawMeshes();
  beginBlended();
  drawBlobs(view);
  drawSprites(scene, view);
  if (scene.vignette) drawVignette(scene.vignette->color, scene.vignette->intensity, scene.vignette->smoothness);
  endPasses();
  meshes_.collect();
}

// The GL compiles a program for the state it is drawn in only when it first draws (a few ms each on
// a software GL): each pass draws one pixel here in the state a frame draws it in, so no scene's
// first frame waits for that. Each is done for the first scene that draws in it, while it loads:
// screens of only UI (the first ones) wait for none, the menu for none of the school's sprites.
void SceneRenderer::warmUp(unsigned passes) {
  passes &= ~warm_;
  if (!passes) return;
  warm_ |= passes;
  glViewport(0, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  const View identity;  // the unit quad covers the one pixel
  beginOpaque(identity);
  if (passes & kOpaque) {
    lit_.set("uModel", glm::mat4(1));
    lit_.set("uNormalMat", glm::mat3(1));
    setMaterial(nullptr, false);
    quad_.draw();
  }
  beginBlended();
  if (passes & kShadows) {
    blobs_ = {{Vec3{0, 0, 0}, Vec2{0.5f, 0.5f}}};
    drawBlobs(identity);
    blobs_.clear();
  }
  if (passes & kSprites) {
    beginSprites(identity);
    drawQuad(Vec3{0, 0, 0}, Vec3{1, 0, 0}, Vec3{0, 1, 0}, Color{}, textures_.white());
  }
  if (passes & kVignette) drawVignette(Color{}, 0.5f, 0.5f);
  endPasses();
  stats_ = {};
}

// A component off at load (the menu's night vignette on a day) is not drawn by the scene's first
// frame: its pass waits for warmUpLeftOver(), after that frame, so the load does not wait for it. One
// turned on by the first frame's start (a night game's) is made by that frame's draw.
void SceneRenderer::prepare(const Component& c) {
  unsigned passes = 0;
  if (auto* m = dynamic_cast<const MeshRenderer*>(&c); m && m->mesh) {
    meshes_.get(m->mesh);
    passes = kOpaque | kShadows;
  } else if (auto* f = dynamic_cast<const FigureRenderer*>(&c)) {
    figureModel(*f);
    passes = kOpaque | kShadows;
  } else if (auto* sp = dynamic_cast<const SpriteRenderer*>(&c)) {
    textures_.get(sp->sprite);
    for (const std::string& spare : sp->spareSprites) textures_.get(spare);
    passes = kSprites;
  } else if (dynamic_cast<const Vignette*>(&c)) {
    passes = kVignette;
  }
  if (c.isActiveAndEnabled()) warmUp(passes);
  else leftOver_ |= passes;
}

void SceneRenderer::warmUpLeftOver() {
  warmUp(std::exchange(leftOver_, 0u));
}

void SceneRenderer::beginOpaque(const View& view) {
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  lit_.use();
  lit_.set("uViewProj", view.viewProj);
  lit_.set("uToLight", glm::normalize(kToLight));
  lit_.set("uLight", kLight);
  lit_.set("uAmbient", kAmbient);
  lit_.set("uEye", view.eye);
  lit_.set("uFog", kSky);
  lit_.set("uFogRange", kFogRange);
}

void SceneRenderer::beginBlended() {
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
}

void SceneRenderer::endPasses() {
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
}

void SceneRenderer::setMaterial(const Material* m, bool painted) {
  Color tint = m && painted ? m->color : Color{};
  lit_.set("uTint", glm::vec4(tint.r, tint.g, tint.b, tint.a));
  lit_.set("uHue", m && painted ? glm::radians(m->hueAngle) : 0.0f);
}

// Where each mesh is this frame, and the shadow of each small one that casts it.
void SceneRenderer::placeMeshes(const Scene& scene, const View& view) {
  placed_.clear();
  for (const MeshRenderer* r : scene.meshes) {
    const CachedMesh& m = meshes_.get(r->mesh);
    glm::mat4 model = r->transform().localToWorld();
    Vec3 lo{1e30f}, hi{-1e30f};
    for (int i = 0; i < 8; ++i) {
      Vec3 corner{i & 1 ? m.boundsMax.x : m.boundsMin.x, i & 2 ? m.boundsMax.y : m.boundsMin.y,
                  i & 4 ? m.boundsMax.z : m.boundsMin.z};
      Vec3 w = Vec3(model * glm::vec4(corner, 1));
      lo = glm::min(lo, w), hi = glm::max(hi, w);
    }
    placed_.push_back({r, &m, model, glm::length(view.eye - glm::clamp(view.eye, lo, hi))});
    Vec3 size = hi - lo;
    if (r->castShadows && std::max(size.x, size.z) <= kBlobMaxFootprint && size.y > 0.05f)
      blobs_.push_back({{(lo.x + hi.x) * 0.5f, lo.y, (lo.z + hi.z) * 0.5f}, Vec2{size.x, size.z} * 0.65f});
  }
}

// Nearest first, by the distance from the eye to each mesh's box, so the depth test spares the pixels
// behind them: the walls around the eye come before the floors below it and what lies beyond the walls.
void SceneRenderer::drawMeshes() {
  std::stable_sort(placed_.begin(), placed_.end(), [](const Placed& a, const Placed& b) { return a.distance < b.distance; });
  for (const Placed& p : placed_) {
    lit_.set("uModel", p.model);
    lit_.set("uNormalMat", glm::mat3(glm::transpose(glm::inverse(p.model))));
    setMaterial(p.renderer->material.get(), true);
    p.mesh->gpu.draw();
    ++stats_.meshes;
  }
}

const SceneRenderer::FigureModel& SceneRenderer::figureModel(const FigureRenderer& f) {
  Color shirt = f.color.value_or(Color{-1, -1, -1, -1});
  std::string key = f.kind + '/' + std::to_string(shirt.r) + ',' + std::to_string(shirt.g) + ',' + std::to_string(shirt.b);
  auto it = figureModels_.find(key);
  if (it != figureModels_.end()) return it->second;
  if (!figures_.knows(f.kind)) log::warning("render: no figure of kind \"" + f.kind + "\"; drawing a plain person");
  FigureShape shape = figures_.build(f.kind, f.color);
  FigureModel model{{}, shape.height};
  for (FigurePiece& p : shape.pieces) model.pieces.push_back({p.limb, p.painted, upload(p.mesh)});
  return figureModels_.emplace(key, std::move(model)).first->second;
}

SceneRenderer::Motion& SceneRenderer::animate(const FigureRenderer& f, std::int64_t frame, float dt) {
  Motion& m = motions_[&f];
  const Transform& t = f.transform();
  Vec3 pos = t.position();
  float yaw = yawOf(t);
  Vec3 step = pos - m.lastPosition;
  float moved = std::hypot(step.x, step.z);
  if (m.fresh || m.seen != frame - 1 || moved > kTeleport) moved = 0, m.lastYaw = yaw;
  m.fresh = false;
  m.seen = frame;
  if (dt > 0) {
    float blend = 1 - std::exp(-10 * dt);  // eases over about a tenth of a second
    m.speed += (moved / dt - m.speed) * blend;
    m.phase += moved / kStride * 3.14159265f;
    float lean = std::clamp(deltaAngle(m.lastYaw, yaw) / dt * kLeanPerTurn, -kMaxLean, kMaxLean);
    m.lean += (lean - m.lean) * blend;
    m.raise = moveTowards(m.raise, f.propRaised ? 1.0f : 0.0f, 6 * dt);
  }
  m.lastPosition = pos;
  m.lastYaw = yaw;
  return m;
}

void SceneRenderer::drawFigures(Engine& engine, const Scene& scene) {
  const std::int64_t frame = engine.time().frameCount;
  const float dt = engine.time().deltaTime;
  const float clock = float(engine.time().time);
  for (const FigureRenderer* f : scene.figures) {
    const FigureModel& model = figureModel(*f);
    float height = f->height > 0 ? f->height : model.height;
    float scale = height / kFigureBuildHeight;
    Motion& m = animate(*f, frame, dt);
    float walk = std::clamp(m.speed / (kFullWalkSpeed * scale), 0.0f, 1.0f);
    float swing = std::sin(m.phase) * walk;
    const Transform& t = f->transform();
    glm::mat4 root = glm::translate(glm::mat4(1), t.position()) * glm::mat4_cast(t.rotation()) *
                     glm::scale(glm::mat4(1), Vec3(scale));
    glm::mat4 body = root * glm::translate(glm::mat4(1), {0, std::abs(swing) * kWalkBob, 0}) *
                     glm::rotate(glm::mat4(1), glm::radians(-m.lean), {0, 0, 1});
    for (const FigureModel::Piece& p : model.pieces) {
      float angle = limbAngle(p.limb, swing, m.raise, clock);
      Vec3 pivot = limbPivot(p.limb);
      glm::mat4 local = glm::translate(glm::mat4(1), pivot) * glm::rotate(glm::mat4(1), glm::radians(angle), {1, 0, 0}) *
                        glm::translate(glm::mat4(1), -pivot);
      glm::mat4 world = body * local;
      lit_.set("uModel", world);
      lit_.set("uNormalMat", glm::mat3(glm::transpose(glm::inverse(world))));
      setMaterial(f->material.get(), p.painted);
      p.mesh.draw();
    }
    ++stats_.figures;
    if (f->castShadows) blobs_.push_back({t.position(), Vec2{0.4f, 0.32f} * scale});
  }
  // Figures that were not drawn this frame forget their walk.
  std::erase_if(motions_, [frame](const auto& kv) { return kv.second.seen != frame; });
}

void SceneRenderer::drawBlobs(const View& view) {
  if (blobs_.empty()) return;
  beginSprites(view);
  sprite_.set("uFogRange", kNoFog);  // a shadow darkens the floor at any distance
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(-1, -4);
  for (const Blob& b : blobs_)
    drawQuad(b.centre + Vec3{0, 0.01f, 0}, Vec3{2 * b.radius.x, 0, 0}, Vec3{0, 0, 2 * b.radius.y},
             Color{0, 0, 0, kBlobStrength}, blob_);
  glDisable(GL_POLYGON_OFFSET_FILL);
  stats_.shadows = int(blobs_.size());
}

void SceneRenderer::drawSprites(const Scene& scene, const View& view) {
  if (scene.sprites.empty()) return;
  std::vector<std::pair<float, const SpriteRenderer*>> order;
  for (const SpriteRenderer* s : scene.sprites)
    order.push_back({distance(view.eye, s->transform().transformPoint(s->offset)), s});
  std::sort(order.begin(), order.end(), [](auto& a, auto& b) { return a.first > b.first; });  // far first
  beginSprites(view);
  for (auto& [d, s] : order) {
    glm::mat4 model = glm::rotate(glm::translate(s->transform().localToWorld(), s->offset), glm::radians(s->yaw),
                                  Vec3{0, 1, 0});
    Vec3 scale = scaleOf(model);
    Vec3 ax = s->billboard ? view.right : glm::normalize(Vec3(model[0]));
    Vec3 ay = s->billboard ? view.up : glm::normalize(Vec3(model[1]));
    drawQuad(Vec3(model[3]), ax * s->size.x * scale.x, ay * s->size.y * scale.y, s->color, textures_.get(s->sprite));
    ++stats_.sprites;
  }
}

void SceneRenderer::beginSprites(const View& view) {
  sprite_.use();
  sprite_.set("uViewProj", view.viewProj);
  sprite_.set("uEye", view.eye);
  sprite_.set("uFog", kSky);
  sprite_.set("uFogRange", kFogRange);
  sprite_.set("uTex", 0);
  glActiveTexture(GL_TEXTURE0);
}

void SceneRenderer::drawQuad(Vec3 centre, Vec3 axisX, Vec3 axisY, Color color, GLuint texture) {
  sprite_.set("uCentre", centre);
  sprite_.set("uAxisX", axisX);
  sprite_.set("uAxisY", axisY);
  sprite_.set("uColor", glm::vec4(color.r, color.g, color.b, color.a));
  glBindTexture(GL_TEXTURE_2D, texture);
  quad_.draw();
}

void SceneRenderer::drawVignette(Color color, float intensity, float smoothness) {
  glDepthMask(GL_TRUE);
  glDisable(GL_DEPTH_TEST);
  vignette_.use();
  vignette_.set("uColor", glm::vec4(color.r, color.g, color.b, 1));
  vignette_.set("uIntensity", std::clamp(intensity, 0.0f, 1.0f));
  vignette_.set("uSmoothness", std::clamp(smoothness, 0.01f, 1.0f));
  quad_.draw();
  glEnable(GL_DEPTH_TEST);
  stats_.vignette = true;
}

}  // namespace hp::render
