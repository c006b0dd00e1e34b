#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/math.h"
#include "engine/render/gl_program.h"
#include "engine/render/primitive_mesh.h"
#include "engine/render/render_view.h"

namespace kage {

struct SceneStats {
  int renderers = 0;         // live MeshRenderers
  int drawn = 0;             // inside the view
  int shadowCasters = 0;     // in the shadow map
  bool shadowDrawn = false;  // the shadow map was redrawn this frame
  int batches = 0;           // instanced draw calls, shadow pass included
  int triangles = 0;         // submitted, shadow pass included
};

// Draws every live MeshRenderer: frustum culled, sorted by primitive (front
// to back inside each), one instanced draw per run of the same primitive; the
// sun's shadow map first, then the lit pass, then see-through primitives back
// to front.
class SceneRenderer {
 public:
  SceneRenderer() = default;
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  bool Init(std::string& error);
  void Release();
  // Clears the target to the sky colour and draws the scene into it.
  void Render(const RenderView& view);
  const SceneStats& stats() const { return stats_; }

 private:
  struct Instance {
    Vec4 model[4];
    Vec4 scale;
    Vec4 color;
  };
  struct Item {
    uint64_t key;
    uint32_t index;
    uint8_t mesh;  // primitive * kPrimitiveLods + level of detail
  };
  struct Mesh {
    unsigned vao = 0, vbo = 0, ibo = 0;
    int indexCount = 0;
  };
  struct Sun {
    bool shadows = false;
    Mat4 viewProjection{1.0f};
    Vec3 direction{0, -1, 0};
    Vec3 color{0.0f};
    float strength = 0.0f;
    int resolution = 1024;
    // A changing map is redrawn at most every this many frames.
    int refreshFrames = 2;
    bool nearest = false;  // one compare tap instead of a filtered 2x2
    Vec3 boxCenter{0.0f};  // in the sun's space, snapped to texels
    float radius = 0.0f;
  };

  Sun PrepareSun(const RenderView& view) const;
  void Collect(const RenderView& view, const Sun& sun);
  // Appends the items' instances to the upload and returns the first index.
  size_t Stage(const std::vector<Item>& items);
  struct ShadowMap {
    unsigned texture = 0, fbo = 0;
    int size = 0;
    bool valid = false;
    bool nearest = false;  // the filter it is sampled with
    Mat4 viewProjection{1.0f};
  };
  bool ResizeShadowMap(ShadowMap& map, int size);
  void DrawRuns(const std::vector<Item>& items, size_t first);
  // What the shadow map would show: the sun's box and every caster's placement.
  uint64_t CasterSignature(const Sun& sun) const;
  bool ShadowRefreshDue(const Sun& sun, uint64_t signature) const;

  GlProgram sceneProgram_;
  GlProgram shadowProgram_;
  Mesh meshes_[5 * kPrimitiveLods];
  unsigned instanceBuffer_ = 0;
  size_t instanceCapacity_ = 0;
  ShadowMap shadows_[2];
  int shadowLatest_ = -1;  // the map drawn last, sampled until the next is drawn
  uint64_t shadowSignature_ = 0;
  Vec3 shadowCenter_{0.0f};
  int framesSinceShadow_ = kNeverDrawn;  // since the last redraw of a map
  static constexpr int kNeverDrawn = 1 << 20;
  bool ready_ = false;

  std::vector<Instance> instances_;
  std::vector<Item> opaque_, transparent_, casters_;
  std::vector<Instance> upload_;
  SceneStats stats_;
};

}  // namespace kage
