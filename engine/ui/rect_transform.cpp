/*
 * Holds a box's layout results and the affine maths they rest on. SetLayout stores what the layout
 * pass hands over and derives the pixel bounds and pivot from the toScreen map;
 * ContainsScreenPoint runs that map backwards to test a window point.
 */
#include "engine/ui/rect_transform.h"

#include <algorithm>
#include <cmath>

#include "engine/core/type_registry.h"

namespace kage {

// The right-hand map applies first. The axes go through ApplyVector because directions must not
// pick up the offset b.
UiAffine UiAffine::operator*(const UiAffine& o) const {
  UiAffine r;
  r.ax = ApplyVector(o.ax);
  r.ay = ApplyVector(o.ay);
  r.b = Apply(o.b);
  return r;
}

UiAffine UiAffine::Inverse() const {
  const float det = ax.x * ay.y - ay.x * ax.y;
  UiAffine r;
  // A map flattened to a line or point has no inverse; returning the identity keeps infinities and
  // NaN out of the result.
  if (std::abs(det) < 1e-12f) return r;
  const float inv = 1.0f / det;
  r.ax = Vec2(ay.y, -ax.y) * inv;
  r.ay = Vec2(-ay.x, ax.x) * inv;
  // Uses the inverted axes, so they must be set before this line.
  r.b = -r.ApplyVector(b);
  return r;
}

RectTransform::RectTransform() { SetHooks(kHookNone); }

Vec2 RectTransform::worldPivot() const { return {screenPivot_.x, screenHeight_ - screenPivot_.y}; }

bool RectTransform::ContainsScreenPoint(Vec2 p) const {
  if (!laidOut_) return false;
  const Vec2 local = toScreen_.Inverse().Apply(p);
  return local.x >= 0 && local.y >= 0 && local.x <= size_.x && local.y <= size_.y;
}

void RectTransform::SetLayout(Vec2 localMin, Vec2 size, const UiAffine& toScreen, float rotation, Vec2 scale,
                              float screenHeight) {
  localMin_ = localMin;
  size_ = size;
  toScreen_ = toScreen;
  screenRotation_ = rotation;
  screenScale_ = scale;
  screenHeight_ = screenHeight;
  const Vec2 corners[4] = {toScreen.Apply({0, 0}), toScreen.Apply({size.x, 0}), toScreen.Apply({0, size.y}),
                           toScreen.Apply(size)};
  // Rotation can make any corner the extreme one, so all four are folded in. Seeding from a corner
  // keeps the window origin out of the bounds.
  screenMin_ = screenMax_ = corners[0];
  for (const Vec2& c : corners) {
    screenMin_ = glm::min(screenMin_, c);
    screenMax_ = glm::max(screenMax_, c);
  }
  screenPivot_ = toScreen.Apply(size * pivot);
  laidOut_ = true;
}

KAGE_REGISTER(RectTransform, Behaviour) {
  t.Field("anchorMin", &RectTransform::anchorMin);
  t.Field("anchorMax", &RectTransform::anchorMax);
  t.Field("pivot", &RectTransform::pivot);
  t.Field("anchoredPosition", &RectTransform::anchoredPosition);
  t.Field("sizeDelta", &RectTransform::sizeDelta);
}

}  // namespace kage
