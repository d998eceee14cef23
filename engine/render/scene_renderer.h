#pragma once
// Draws the active scenes' renderers from the best camera: meshes and figures lit by one
// directional light and an ambient term, blob shadows under whatever casts them, sprites as
// billboards or fixed quads, then the night vignette. The world is left-handed (Y up, Z forward),
// so the view and projection are the left-handed ones and faces are drawn from both sides.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/engine.h"
#include "engine/gfx/figure.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/vignette.h"
#include "engine/gfx/figure_kinds.h"
#include "engine/render/figure_pose.h"
#include "engine/render/gl_program.h"
#include "engine/render/mesh_cache.h"
#include "engine/render/texture_cache.h"

namespace hp::render {

struct View {
  glm::mat4 view{1}, proj{1}, viewProj{1};
  Vec3 eye{0, 0, 0}, right{1, 0, 0}, up{0, 1, 0};
};
// The view of `camera`, or a default one looking at the origin from behind and above.
View makeView(const Camera* camera, float aspect);

struct DrawStats {
  int meshes = 0, figures = 0, sprites = 0, shadows = 0;
  bool vignette = false;
};

class SceneRenderer {
 public:
  SceneRenderer(TextureCache& textures, const FigureKinds& figures);
  ~SceneRenderer();

  // Draws into the current framebuffer, `viewport` pixels large.
  void draw(Engine& engine, glm::ivec2 viewport);
  // Makes what `c` is drawn with (its mesh, figure or picture), so that drawing it later makes nothing.
  // For every component of a scene as it loads, shown or not yet.
  void prepare(const Component& c);
  // Makes the states of what prepare() met switched off, once the frame it was prepared for is drawn.
  void warmUpLeftOver();
  // Meshes uploaded and figures built so far: a frame that moves this made something while drawing.
  long made() const { return meshes_.uploads() + long(figureModels_.size()); }
  const DrawStats& stats() const { return stats_; }
  const View& view() const { return view_; }  // of the last draw

 private:
  struct Scene;
  struct Blob {
    Vec3 centre;  // on the ground
    Vec2 radius;  // half the width along x and z
  };
  struct FigureModel {
    struct Piece {
      Limb limb;
      bool painted;
      GpuMesh mesh;
    };
    std::vector<Piece> pieces;
    float height;
  };
  struct Placed {
    const MeshRenderer* renderer;
    const CachedMesh* mesh;
    glm::mat4 model;
    float distance;  // from the eye to its world box
  };
  struct Motion {
    Vec3 lastPosition{0, 0, 0};
    float lastYaw = 0, phase = 0, speed = 0, lean = 0, raise = 0;
    bool fresh = true;
    std::int64_t seen = 0;
  };

  void collect(Engine& engine, Scene& scene) const;
  void placeMeshes(const Scene& scene, const View& view);
  void drawMeshes();
  void drawFigures(Engine& engine, const Scene& scene);
  void drawBlobs(const View& view);
  void drawSprites(const Scene& scene, const View& view);
  void drawVignette(Color color, float intensity, float smoothness);
  // The passes of a frame, each setting the state its programs draw in.
  void beginOpaque(const View& view);
  void beginBlended();
  void beginSprites(const View& view);
  // A textured quad with the sprites' program, after beginSprites().
  void drawQuad(Vec3 centre, Vec3 axisX, Vec3 axisY, Color color, GLuint texture);
  void endPasses();
  // The states a frame draws in, each made ready once by warmUp().
  enum Pass : unsigned { kOpaque = 1, kShadows = 2, kSprites = 4, kVignette = 8 };
  void warmUp(unsigned passes);
  const FigureModel& figureModel(const FigureRenderer& f);
  Motion& animate(const FigureRenderer& f, std::int64_t frame, float dt);
  void setMaterial(const Material* m, bool painted);

  TextureCache& textures_;
  const FigureKinds& figures_;
  MeshCache meshes_;
  GlProgram lit_, sprite_, vignette_;
  GpuMesh quad_;
  GLuint blob_;  // the shadows' picture
  std::unordered_map<std::string, FigureModel> figureModels_;
  std::unordered_map<const FigureRenderer*, Motion> motions_;
  std::vector<Blob> blobs_;
  std::vector<Placed> placed_;  // this frame's meshes
  DrawStats stats_;
  View view_;
  bool warnedNoCamera_ = false;
  unsigned warm_ = 0;  // the passes warmUp() has made ready
  unsigned leftOver_ = 0;  // passes of components prepared while switched off, for warmUpLeftOver()
};

}  // namespace hp::render
