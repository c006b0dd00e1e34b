#pragma once
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/world.h"
#include "engine/render/effects_renderer.h"
#include "engine/render/frame_overlay.h"
#include "engine/render/render_scale.h"
#include "engine/render/scaled_target.h"
#include "engine/render/scene_renderer.h"
#include "engine/render/ui_renderer.h"

namespace kage {

// The GL renderer, an engine module (order 300, after the UI has built its
// draw list). Each frame, into whatever draw framebuffer is bound: the
// scene through Camera::main() with the sun's shadows and fog, particles and
// trails, then the UI, then the frame-time overlay (F9). Needs a current
// GL 3.3 core or GLES 3.0 context from the first frame on; never created headless.
class RenderSystem : public EngineSystem {
 public:
  RenderSystem(int width, int height);
  ~RenderSystem() override;
  RenderSystem(const RenderSystem&) = delete;
  RenderSystem& operator=(const RenderSystem&) = delete;

  // The newest live renderer, or null (always null headless).
  static RenderSystem* Current();

  void PresentFrame() override;

  // Size of the drawable in pixels; the window keeps it current.
  void SetSurfaceSize(int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }

  // The 3D scene's share of the target's width and height: fixed, or picked
  // each frame from the frame time against budgetMs (vsync: frames cannot
  // come faster than the budget). The UI is always drawn at full size.
  void SetRenderScale(const RenderScaleSetting& setting, float budgetMs = 1000.0f / 60.0f, bool vsync = true);
  float renderScale() const { return scale_; }

  bool overlayVisible() const { return overlayVisible_; }
  void SetOverlayVisible(bool visible) { overlayVisible_ = visible; }

  // False once GL set-up failed (the reason is logged once and kept here).
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

  // Main-thread milliseconds spent issuing each part of the last frame (on
  // llvmpipe this includes vertex work and binning; rasterising comes later).
  struct Timings {
    double scene = 0, effects = 0, ui = 0;
  };
  const Timings& timings() const { return timings_; }
  int uiDrawCalls() const { return uiDrawCalls_; }

  const SceneStats& sceneStats() const { return scene_.stats(); }
  int particlesDrawn() const { return effects_.particlesDrawn(); }
  const FrameOverlay& overlay() const { return overlay_; }

  // Frees the GL objects; call while the context is still current if the
  // context goes before the renderer.
  void ReleaseGl();

 private:
  bool EnsureGl();

  int width_;
  int height_;
  bool initialised_ = false;
  std::string error_;
  bool overlayVisible_ = false;
  SceneRenderer scene_;
  EffectsRenderer effects_;
  UiRenderer ui_;
  FrameOverlay overlay_;
  UiDrawList overlayList_;
  std::chrono::steady_clock::time_point lastFrame_{};
  Timings timings_;
  int uiDrawCalls_ = 0;
  float scale_ = 1.0f;
  std::optional<RenderScaleController> autoScale_;
  ScaledTarget scaled_;  // the scene's target below scale 1
  RenderSystem* previous_ = nullptr;
};

}  // namespace kage
