#pragma once
#include <string>
#include <vector>

#include "engine/math/math.h"
#include "engine/render/gl_program.h"
#include "engine/render/render_view.h"

namespace kage {

// Particle bursts as soft camera-facing discs and trails as camera-facing
// ribbons, blended over the lit scene in one program.
class EffectsRenderer {
 public:
  EffectsRenderer() = default;
  ~EffectsRenderer();
  EffectsRenderer(const EffectsRenderer&) = delete;
  EffectsRenderer& operator=(const EffectsRenderer&) = delete;

  bool Init(std::string& error);
  void Release();
  // Records trail points and samples particles at game time `now`, then draws them.
  void Render(const RenderView& view, float now);
  int particlesDrawn() const { return particlesDrawn_; }
  int trailVertices() const { return static_cast<int>(trail_.size()); }

 private:
  struct Vertex {
    Vec2 corner;
    Vec4 center;  // xyz, size
    Vec4 color;
  };
  struct ParticleInstance {
    Vec4 center;
    Vec4 color;
  };
  void BuildParticles(float now);
  void BuildTrails(const RenderView& view, float now);

  GlProgram program_;
  unsigned quadVao_ = 0, quadVbo_ = 0, particleVbo_ = 0;
  unsigned trailVao_ = 0, trailVbo_ = 0;
  bool ready_ = false;
  std::vector<ParticleInstance> particles_;
  std::vector<Vertex> trail_;
  int particlesDrawn_ = 0;
};

}  // namespace kage
