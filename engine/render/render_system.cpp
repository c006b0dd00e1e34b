/*
 * Runs one frame of GL drawing and owns the renderers that do it. PresentFrame() times the gap
 * since its last call, lets the controller pick the scene's scale, sets GL up on first use, then
 * draws scene and effects, the UI, the ad and video overlays and the frame-time overlay, in that
 * order. Below full scale, scene and effects go into a smaller target that is stretched over the
 * bound framebuffer before the UI is drawn. A set-up failure stays in error_ and stops later
 * drawing.
 */
#include "engine/render/render_system.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/platform/ad_overlay.h"
#include "engine/platform/engine_modules.h"
#include "engine/platform/runtime.h"
#include "engine/platform/video_playback.h"
#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "engine/render/render_settings.h"
#include "engine/ui/ui_system.h"

namespace kage {
namespace {

RenderSystem* gCurrent = nullptr;

// Registration happens as a side effect of initialising this constant. The factory returns null
// when headless, so no renderer exists there.
const bool kRegistered =
    RegisterEngineModule({"render", 300, [](ModuleContext& c) -> std::unique_ptr<EngineSystem> {
                            if (c.options.headless) return nullptr;
                            auto r = std::make_unique<RenderSystem>(c.options.width, c.options.height);
                            // Offscreen pictures must not depend on the machine's speed: auto means 1 there.
                            RenderScaleSetting scale =
                                LoadRenderScaleSetting(c.options.assetRoot / "settings" / "render.json");
                            if (scale.automatic && c.options.offscreen) scale = {false, 1.0f};
                            r->SetRenderScale(scale);
                            return r;
                          }});

RenderView ViewOf(const Camera& cam, int width, int height) {
  RenderView v;
  const Transform* t = cam.transform();
  v.width = width;
  v.height = height;
  v.view = cam.ViewMatrix();
  // The aspect ratio comes from the size passed in, which is the scaled one below scale 1; the
  // height is held at 1 or more against a division by zero.
  v.projection = cam.ProjectionMatrix(static_cast<float>(width) / static_cast<float>(std::max(height, 1)));
  v.viewProjection = v.projection * v.view;
  v.position = t->position();
  const Quat r = t->rotation();
  v.forward = r * math::kForward;
  v.right = r * math::kRight;
  v.up = r * math::kUp;
  v.farClip = cam.farClip;
  return v;
}

}  // namespace

RenderSystem::RenderSystem(int width, int height) : width_(width), height_(height) {
  (void)kRegistered;
  // Renderers stack: destroying the newest makes the one before it current again.
  previous_ = gCurrent;
  gCurrent = this;
}

RenderSystem::~RenderSystem() {
  ReleaseGl();
  if (gCurrent == this) gCurrent = previous_;
}

RenderSystem* RenderSystem::Current() { return gCurrent; }

void RenderSystem::SetSurfaceSize(int width, int height) {
  // A minimised window may report 0; at least one pixel keeps the later sizes and ratios valid.
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
}

void RenderSystem::SetRenderScale(const RenderScaleSetting& setting, float budgetMs, bool vsync) {
  // A new setting drops the old controller with its smoothed time and probe wait. A fresh one
  // begins at its first step, so automatic scaling starts from 1.
  autoScale_.reset();
  if (setting.automatic) {
    autoScale_.emplace(budgetMs, vsync);
    scale_ = autoScale_->scale();
  } else {
    scale_ = std::clamp(setting.scale, 0.25f, 1.0f);
  }
}

void RenderSystem::ReleaseGl() {
  if (!initialised_) return;
  scaled_.Release();
  scene_.Release();
  effects_.Release();
  ui_.Release();
  initialised_ = false;
}

bool RenderSystem::EnsureGl() {
  if (initialised_) return true;
  // Set-up is tried once: a kept error makes later frames return here without retrying or logging
  // again.
  if (!error_.empty()) return false;
  std::string error;
  if (!scene_.Init(error) || !effects_.Init(error) || !ui_.Init(error) || !scaled_.Init(error)) {
    // error_ must not stay empty after a failure, as its being non-empty is what ok() and the test
    // above rely on.
    error_ = error.empty() ? "GL set-up failed" : error;
    Log::Error("renderer: {}", error_);
    scaled_.Release();
    scene_.Release();
    effects_.Release();
    ui_.Release();
    return false;
  }
  Log::Info("renderer: {} ({})", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
            reinterpret_cast<const char*>(glGetString(GL_VERSION)));
  initialised_ = true;
  return true;
}

void RenderSystem::PresentFrame() {
  const auto now = std::chrono::steady_clock::now();
  // A zero time point marks the first call, which has no earlier frame to measure from. Later
  // intervals run from call to call, so they include simulation and any wait between frames.
  if (lastFrame_.time_since_epoch().count() != 0) {
    const float ms = std::chrono::duration<float, std::milli>(now - lastFrame_).count();
    overlay_.AddFrame(ms);
    if (autoScale_) {
      const float before = scale_;
      scale_ = autoScale_->AddFrame(ms);
      if (scale_ != before)
        Log::Info("renderer: the scene at {:.0f} % of the screen (frames took {:.1f} ms)", scale_ * 100.0f,
                  autoScale_->smoothedMs());
    }
  }
  lastFrame_ = now;
  if (Input::GetKeyDown("F9")) overlayVisible_ = !overlayVisible_;
  // The target is whatever the window (or a test) bound; set-up must not lose it.
  GLint framebuffer = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
  if (!EnsureGl()) return;
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
  // The size is settled before the camera learns it and before the scene's size is derived from it
  // below.
  if (const Window* window = Window::Current()) SetSurfaceSize(window->width(), window->height());
  Camera::SetScreenSize(Vec2(static_cast<float>(width_), static_cast<float>(height_)));

  using Clock = std::chrono::steady_clock;
  auto since = [](Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); };
  timings_ = {};
  if (const Camera* cam = Camera::main()) {
    // Below scale 1 the scene goes into a smaller target, stretched over the whole one after.
    const int sceneW = std::max(1, static_cast<int>(std::lround(static_cast<float>(width_) * scale_)));
    // At 1280x720 and scale 0.85 the scene is 1088x612; rounding can never take a side below one
    // pixel.
    const int sceneH = std::max(1, static_cast<int>(std::lround(static_cast<float>(height_) * scale_)));
    // Ensure() runs only when the size differs. If it fails, the scene is drawn at full size
    // straight into the bound framebuffer, and view.renderScale keeps its default of 1.
    const bool scaled = (sceneW != width_ || sceneH != height_) && scaled_.Ensure(sceneW, sceneH);
    RenderView view = scaled ? ViewOf(*cam, sceneW, sceneH) : ViewOf(*cam, width_, height_);
    view.framebuffer = scaled ? scaled_.framebuffer() : static_cast<unsigned>(framebuffer);
    if (scaled) view.renderScale = scale_;
    auto t = Clock::now();
    scene_.Render(view);
    timings_.scene = since(t);
    t = Clock::now();
    effects_.Render(view, Time::time);
    timings_.effects = since(t);
    // Effects need the scene's own target, so the stretch waits for them; it also binds the
    // caller's framebuffer again for the UI.
    if (scaled) scaled_.Stretch(static_cast<unsigned>(framebuffer), width_, height_);
  } else {
    // Without a camera the frame is still cleared, or the UI would be drawn over old contents.
    const Color sky = RenderSettings::Current().skyColor;
    glViewport(0, 0, width_, height_);
    glClearColor(sky.r, sky.g, sky.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  }

  const auto uiStart = Clock::now();
  uiDrawCalls_ = 0;
  if (UiSystem* ui = UiSystem::Current()) {
    ui_.Render(ui->drawList(), width_, height_);
    // Read before the overlays reuse ui_, so the count is the game UI's own.
    uiDrawCalls_ = ui_.drawCalls();
  }
  if (AdOverlay* ads = AdOverlay::Current())
    if (const UiDrawList* list = ads->Overlay(width_, height_)) ui_.Render(*list, width_, height_);
  // A full-screen video covers the game and its UI while it plays.
  if (VideoPlayback* video = VideoPlayback::Current())
    if (const UiDrawList* list = video->Overlay(width_, height_)) ui_.Render(*list, width_, height_);
  timings_.ui = since(uiStart);
  if (overlayVisible_) {
    overlayList_.Clear();
    char detail[96];
    const SceneStats& s = scene_.stats();
    std::snprintf(detail, sizeof detail, "DRAWN %d/%d  SHADOW %d  BATCH %d  FX %d  SCALE %d%%", s.drawn, s.renderers,
                  s.shadowCasters, s.batches, effects_.particlesDrawn(), static_cast<int>(std::lround(scale_ * 100)));
    overlay_.Build(overlayList_, detail);
    ui_.Render(overlayList_, width_, height_);
  }
}

}  // namespace kage
