/*
 * Draws simulated ads over the game and holds the game still behind a full-screen one.
 * AdSimulation hands an ad to Present, which stops time; BeginFrame then counts real seconds and
 * swallows input until Close restores time and reports back through Closed(). Overlay rebuilds the
 * draw list and also sets the close button's rectangle, which QueuePointer tests against.
 */
#include "engine/platform/ad_overlay.h"

#include <fmt/format.h>
#include <algorithm>

#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"
#include "engine/platform/engine_modules.h"
#include "engine/platform/runtime.h"
#include "engine/ui/ui_font.h"

namespace kage {

namespace {

// The newest overlay. Each one remembers its predecessor in previous_ and puts it back when
// destroyed.
AdOverlay* gCurrent = nullptr;

const bool kRegistered =
    RegisterEngineModule({"ads", AdOverlay::kOrder, [](ModuleContext& c) -> std::unique_ptr<EngineSystem> {
                            // Only a live window that records nothing waits for a player to
                            // close an ad: batch runs (headless, offscreen, the demo, benches)
                            // and recordings, which keep no clicks, must never stall on one.
                            const RuntimeOptions& o = c.options;
                            return std::make_unique<AdOverlay>(!o.headless && !o.offscreen && !o.deterministicLoads);
                          }});

bool Inside(Vec2 p, Vec2 min, Vec2 max) { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }

}  // namespace

AdOverlay::AdOverlay(bool display) : display_(display) {
  previous_ = gCurrent;
  gCurrent = this;
  // Without a presenter the simulation closes each ad as soon as it starts.
  if (display_) AdSimulation::Get().SetPresenter(this);
}

AdOverlay::~AdOverlay() {
  if (display_) {
    // Detached before Closed(), whose listeners may show another ad that must not reach an object
    // being destroyed.
    AdSimulation::Get().SetPresenter(nullptr);
    if (shown_) {
      Time::timeScale = resumeScale_;
      AdSimulation::Get().Closed();
    }
  }
  if (gCurrent == this) gCurrent = previous_;
}

AdOverlay* AdOverlay::Current() { return gCurrent; }

void AdOverlay::Present(const ShownAd& ad) {
  shown_ = ad;
  realSeconds_ = 0.0f;
  // A press begun on an earlier card must not close this one.
  pressed_ = false;
  resumeScale_ = Time::timeScale;
  Time::timeScale = 0.0f;
}

bool AdOverlay::Close() {
  if (!closeable()) return false;
  // The card is dropped and time restored before Closed(), because a listener may show the next ad
  // from there and re-enter Present. In the other order Present would save 0 as the scale to
  // resume, and the reset would discard the new ad.
  shown_.reset();
  Time::timeScale = resumeScale_;
  AdSimulation::Get().Closed();
  return true;
}

void AdOverlay::BeginFrame() {
  AdSimulation::Get().Tick();
  if (!shown_) return;
  // Unscaled time, since the scale is 0 while the card is up and kCloseDelay would never pass.
  realSeconds_ += Time::unscaledDeltaTime;
  // The game may set its own scale under the card (a level end's slow
  // motion): keep it for when the card goes, and hold time still till then.
  if (Time::timeScale != 0.0f) resumeScale_ = Time::timeScale;
  Time::timeScale = 0.0f;
  InputSystem* input = Input::current;
  if (!input) return;
  // Read before Reset() discards the frame's input.
  const bool back = input->BackPressed();
  input->Reset();
  if (back) Close();
}

bool AdOverlay::QueuePointer(const PointerEvent& e) {
  if (!shown_) return false;
  const Vec2 at(e.x, e.y);
  if (e.kind == PointerEvent::Kind::Down) pressed_ = Inside(at, closeMin_, closeMax_);
  // Both press and release must land on the button, so sliding onto or off it does nothing. The
  // event is taken from the UI either way.
  if (e.kind == PointerEvent::Kind::Up && pressed_ && Inside(at, closeMin_, closeMax_)) Close();
  return true;
}

void AdOverlay::AddText(Vec2 center, float size, const std::string& text, Color color) {
  const UiFont& font = UiFont::Default();
  if (!font.loaded()) return;
  const std::u32string line = UiFont::Decode(text);
  Vec2 pen(center.x - font.Width(line, size) * 0.5f, center.y + font.Ascent(size) * 0.5f - size * 0.1f);
  const float k = size / UiFont::kBakeSize;
  for (char32_t c : line) {
    const UiGlyph& g = font.Glyph(c);
    UiQuad q;
    q.min = pen + g.min * k;
    q.max = pen + g.max * k;
    q.uvMin = g.uvMin;
    q.uvMax = g.uvMax;
    q.color = color;
    q.texture = &font.texture();
    list_.quads.push_back(q);
    pen.x += g.advance * k;
  }
}

const UiDrawList* AdOverlay::Overlay(int surfaceWidth, int surfaceHeight) {
  list_.Clear();
  const Vec2 surface(static_cast<float>(surfaceWidth), static_cast<float>(surfaceHeight));
  // Fits 1280x720 units inside the surface: 1920x1080 gives 1.5, 2560x720 gives 1. The floor keeps
  // the scale positive on an empty surface.
  const float scale = std::max(std::min(surface.x / 1280.0f, surface.y / 720.0f), 1e-4f);
  if (const std::optional<ShownAd> banner = AdSimulation::Get().banner(); banner && !shown_) {
    const Vec2 half(kBannerWidth * scale * 0.5f, kBannerHeight * scale * 0.5f);
    const Vec2 center(surface.x * 0.5f, banner->bottom ? surface.y - half.y : half.y);
    list_.AddRect(center - half, center + half, {0.12f, 0.14f, 0.2f, 0.92f});
    AddText(center, 18.0f * scale, fmt::format("Ad {}: {}", banner->service, banner->id), {1, 1, 1, 1});
  }
  if (shown_) {
    list_.AddRect({0, 0}, surface, {0.05f, 0.06f, 0.09f, 1.0f});
    const Vec2 mid = surface * 0.5f;
    const Vec2 card(520.0f * scale, 300.0f * scale);
    list_.AddRect(mid - card * 0.5f, mid + card * 0.5f, {0.93f, 0.9f, 0.82f, 1.0f});
    AddText(mid - Vec2(0, 40.0f * scale), 40.0f * scale, "Advertisement", {0.1f, 0.1f, 0.1f, 1});
    AddText(mid + Vec2(0, 30.0f * scale), 22.0f * scale, fmt::format("service {}: {}", shown_->service, shown_->id),
            {0.25f, 0.25f, 0.25f, 1});
    if (closeable()) {
      const Vec2 size(56.0f * scale);
      // On a 1280x720 surface the button spans x 1208 to 1264 and y 16 to 72.
      closeMax_ = Vec2(surface.x - 16.0f * scale, 16.0f * scale + size.y);
      closeMin_ = closeMax_ - size;
      list_.AddRect(closeMin_, closeMax_, {0.85f, 0.85f, 0.85f, 1.0f});
      AddText((closeMin_ + closeMax_) * 0.5f, 36.0f * scale, "X", {0.1f, 0.1f, 0.1f, 1});
    } else {
      // A point outside the window, so no press on the surface hits a button that is not drawn.
      closeMin_ = closeMax_ = Vec2(-1.0f);
    }
  }
  // The pointer is to a member that the next call rebuilds, so it must not be kept across calls.
  return list_.quads.empty() ? nullptr : &list_;
}

}  // namespace kage
