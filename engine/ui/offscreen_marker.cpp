/*
 * Works out where a world object's marker belongs in the window and emits it as one rotated quad.
 * Place runs Locate, which projects the target and stores the position, angle and off-screen flag;
 * DrawOverlay builds the quad from those stored results, so Place has to run first. Tick raises
 * alpha_ while the marker is enabled and lowers it after OnDisable, unlisting the marker when it
 * reaches zero.
 */
#include "engine/ui/offscreen_marker.h"

#include <algorithm>
#include <cmath>

#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/render/camera.h"
#include "engine/ui/ui_icon_atlas.h"
#include "engine/ui/ui_system.h"

namespace kage {

OffscreenMarker::OffscreenMarker() = default;

void OffscreenMarker::OnEnable() {
  // alpha_ is left alone, so enabling during a fade-out carries on from the current opacity.
  fading_ = false;
  List();
}

// Stays listed until faded out.
void OffscreenMarker::OnDisable() { fading_ = true; }

void OffscreenMarker::Tick(float dt) {
  const float rate = fadeDuration > 0.0f ? dt / fadeDuration : 1.0f;
  if (fading_) {
    alpha_ -= rate;
    if (alpha_ <= 0.0f) {
      alpha_ = 0.0f;
      fading_ = false;
      visible_ = false;
      Unlist();
    }
  } else {
    alpha_ = std::min(alpha_ + rate, 1.0f);
  }
}

bool OffscreenMarker::Locate(UiSystem& ui) {
  const Camera* cam = Camera::main();
  const Transform* t = target.Get() ? target.Get() : transform();
  if (!cam || !t) return false;
  const Vec2 screen = ui.screenSize();
  const float unit = screen.y / 720.0f;
  const Vec3 world = t->position() + offset;
  const Vec3 view = Vec3(cam->ViewMatrix() * Vec4(world, 1.0f));
  const Vec4 clip = cam->ProjectionMatrix(screen.x / screen.y) * Vec4(view, 1.0f);
  const Vec2 center = screen * 0.5f;
  const float margin = edgeMargin * unit;
  Vec2 p = center;
  // Dividing by clip.w gives a usable point only in front of the camera, so targets at or before
  // the near plane skip the projection.
  bool behind = view.z <= cam->nearClip;
  if (!behind) {
    const Vec2 ndc(clip.x / clip.w, clip.y / clip.w);
    // NDC y runs up and window y runs down: ndc.y = 1 becomes pixel 0.
    p = {(ndc.x * 0.5f + 0.5f) * screen.x, (0.5f - ndc.y * 0.5f) * screen.y};
  }
  offScreen_ = behind || p.x < 0 || p.y < 0 || p.x > screen.x || p.y > screen.y;
  if (!offScreen_) {
    position_ = p;
    angle_ = 180.0f;  // pointing down at the target
    return showOnScreen;
  }
  // Toward the target from the centre; behind the camera the view direction flips.
  Vec2 dir = behind ? Vec2(view.x, -view.y) : p - center;
  // A target straight behind gives no direction, and normalizing a zero vector would yield NaN, so
  // the arrow goes to the bottom edge.
  if (behind && glm::length(dir) < 1e-5f) dir = {0, 1};
  dir = glm::normalize(dir);
  const Vec2 half = glm::max(center - Vec2(margin), Vec2(1.0f));
  const float sx = std::abs(dir.x) > 1e-6f ? half.x / std::abs(dir.x) : 1e9f;
  const float sy = std::abs(dir.y) > 1e-6f ? half.y / std::abs(dir.y) : 1e9f;
  // The smaller factor belongs to the edge the ray meets first. At 1280x720 with margin 40, half
  // is (600, 320); dir (0.8, 0.6) gives 750 and 533.3, so the marker lands on the lower edge at
  // about (1066.7, 680).
  position_ = center + dir * std::min(sx, sy);
  // Clockwise from up: dir (1, 0) gives 90, pointing right.
  angle_ = std::atan2(dir.x, -dir.y) * math::kRad2Deg;
  return true;
}

// Locate comes before the alpha test, so the position and off-screen flag are refreshed even at
// zero alpha, but not while Hidden() is true.
void OffscreenMarker::Place(UiSystem& ui) { visible_ = !Hidden() && Locate(ui) && alpha_ > 0.0f; }

void OffscreenMarker::DrawOverlay(UiSystem& ui, UiDrawList& list) {
  if (!visible_) return;
  const float half = size * ui.screenSize().y / 720.0f * 0.5f;
  const UiIconAtlas& atlas = UiIconAtlas::Default();
  Vec2 uv0(0.0f), uv1(1.0f);
  const bool icon = atlas.Find(offScreen_ ? sprite : onScreenSprite, uv0, uv1);
  UiQuad q;
  q.min = position_ - Vec2(half);
  q.max = position_ + Vec2(half);
  q.uvMin = uv0;
  q.uvMax = uv1;
  q.color = color;
  q.color.a *= alpha_;
  q.texture = icon ? &atlas.texture() : nullptr;
  q.rotation = angle_;
  list.quads.push_back(q);
}

KAGE_REGISTER(OffscreenMarker, Behaviour) {
  t.Field("target", &OffscreenMarker::target);
  t.Field("offset", &OffscreenMarker::offset);
  t.Field("sprite", &OffscreenMarker::sprite);
  t.Field("onScreenSprite", &OffscreenMarker::onScreenSprite);
  t.Field("showOnScreen", &OffscreenMarker::showOnScreen);
  t.Field("color", &OffscreenMarker::color);
  t.Field("size", &OffscreenMarker::size);
  t.Field("edgeMargin", &OffscreenMarker::edgeMargin);
  t.Field("fadeDuration", &OffscreenMarker::fadeDuration);
  t.ReadOnly("offScreen", &OffscreenMarker::offScreen);
  t.ReadOnly("alpha", &OffscreenMarker::alpha);
}

}  // namespace kage
