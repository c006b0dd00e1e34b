/*
 * Keeps a list of dots that outlive the markers they came from, and draws them around a target at
 * the box's centre. Tick copies position, colour and size out of the live markers and moves each
 * dot's alpha, so Draw reads the dots alone and a dot can go on fading after its marker is gone.
 * Draw calls MapPoint to turn each stored world position into box units, then clamps it to the
 * box.
 */
#include "engine/ui/minimap.h"

#include <algorithm>
#include <cmath>

#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/ui/minimap_marker.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_draw_context.h"
#include "engine/ui/ui_icon_atlas.h"

namespace kage {

Minimap::Minimap() { raycastTarget = false; }

void Minimap::Tick(float dt) {
  for (MinimapMarker* m : MinimapMarker::Live())
    if (std::none_of(dots_.begin(), dots_.end(), [&](const Dot& d) { return d.marker.Get() == m; })) {
      Dot d;
      d.marker.Reset(m);
      d.lastPosition = m->transform()->position();
      dots_.push_back(d);
    }
  // With fadeDuration 0.5 and dt 0.1 the rate is 0.2, so a full fade takes five ticks. A duration
  // of zero or less finishes it in one.
  const float rate = fadeDuration > 0.0f ? dt / fadeDuration : 1.0f;
  for (Dot& d : dots_) {
    MinimapMarker* m = d.marker.Get();
    // A marker that comes back during its fade-out still matches its old dot, so it brightens from
    // the alpha left over instead of getting a second dot.
    const bool live = m && m->isActiveAndEnabled() && !m->IsMarkedForDestroy();
    d.leaving = !live;
    if (live) {
      d.lastPosition = m->transform()->position();
      d.color = m->color;
      d.size = m->size;
      d.alpha = std::min(d.alpha + rate, 1.0f);
    } else {
      d.alpha -= rate;
    }
  }
  // The leaving test keeps a new dot whose alpha is still 0 because dt was 0.
  std::erase_if(dots_, [](const Dot& d) { return d.leaving && d.alpha <= 0.0f; });
}

Vec2 Minimap::MapPoint(const Vec3& world) const {
  const RectTransform* r = rect();
  const Vec2 box = r ? r->size() : Vec2(0.0f);
  const Transform* t = target.Get();
  const Vec3 center = t ? t->position() : Vec3(0.0f);
  const Vec2 d(world.x - center.x, world.z - center.z);
  Vec2 local = d;
  if (t && rotateWithTarget) {
    Vec2 f(t->forward().x, t->forward().z);
    const float len = glm::length(f);
    // A target facing straight up or down has no horizontal heading, so world +z is taken as up.
    f = len > 1e-5f ? f / len : Vec2(0, 1);
    // x is the offset to the target's right, y the offset ahead. Facing +x, f is (1, 0), and a
    // point at d = (10, 0) maps to (0, 10), straight up.
    local = {d.x * f.y - d.y * f.x, glm::dot(d, f)};
  }
  // Half the shorter side covers range: a 200x100 box with range 40 gives 50 / 40 = 1.25 units per
  // world unit.
  const float scale = range > 0.0f ? std::min(box.x, box.y) * 0.5f / range : 0.0f;
  return box * 0.5f + local * scale;
}

void Minimap::Draw(UiDrawContext& ctx) {
  const Vec2 box = ctx.rect.size();
  const UiIconAtlas& atlas = UiIconAtlas::Default();
  Vec2 uv0, uv1;
  const bool round = atlas.Find("dot", uv0, uv1);
  for (const Dot& d : dots_) {
    const float half = d.size * 0.5f;
    // The inner max keeps the upper bound from falling below the lower one when a dot is larger
    // than the box.
    const Vec2 p = glm::clamp(MapPoint(d.lastPosition), Vec2(half), glm::max(box - half, Vec2(half)));
    Color c = d.color;
    c.a *= std::clamp(d.alpha, 0.0f, 1.0f);
    ctx.Quad(p - half, p + half, c, round ? &atlas.texture() : nullptr, round ? uv0 : Vec2(0), round ? uv1 : Vec2(1));
  }
  if (const Transform* t = target.Get()) {
    float turn = 0.0f;
    if (!rotateWithTarget) {
      const Vec3 f = t->forward();
      turn = -std::atan2(f.x, f.z) * math::kRad2Deg;  // yaw to the right turns the arrow clockwise
    }
    const float half = targetSize * 0.5f;
    const bool arrow = !targetSprite.empty() && atlas.Find(targetSprite, uv0, uv1);
    ctx.Quad(box * 0.5f - half, box * 0.5f + half, targetColor, arrow ? &atlas.texture() : nullptr,
             arrow ? uv0 : Vec2(0), arrow ? uv1 : Vec2(1), turn);
  }
}

KAGE_REGISTER(Minimap, UiElement) {
  t.Field("target", &Minimap::target);
  t.Field("range", &Minimap::range);
  t.Field("rotateWithTarget", &Minimap::rotateWithTarget);
  t.Field("fadeDuration", &Minimap::fadeDuration);
  t.Field("targetColor", &Minimap::targetColor);
  t.Field("targetSize", &Minimap::targetSize);
  t.Field("targetSprite", &Minimap::targetSprite);
  t.Method("SetTarget", &Minimap::SetTarget);
}

}  // namespace kage
