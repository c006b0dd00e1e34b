#pragma once
// Layout box of a UI object, beside its Transform. Canvas units, y up, the
// origin at the parent's lower-left corner. The Transform adds to it: its
// local position offsets the pivot (tweens move that), its z rotation and
// scale turn and grow the box about the pivot, children included.
#include "engine/core/behaviour.h"
#include "engine/math/math.h"

namespace kage {

// 2D affine map: p' = a * p + b, with a as columns (a[0] = image of x, a[1] of y).
struct UiAffine {
  Vec2 ax{1, 0};
  Vec2 ay{0, 1};
  Vec2 b{0, 0};
  Vec2 Apply(Vec2 p) const { return ax * p.x + ay * p.y + b; }
  Vec2 ApplyVector(Vec2 v) const { return ax * v.x + ay * v.y; }
  UiAffine operator*(const UiAffine& o) const;
  UiAffine Inverse() const;
};

class RectTransform : public Behaviour {
 public:
  RectTransform();

  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0.0f, 0.0f};
  Vec2 sizeDelta{100.0f, 100.0f};

  // Results of the last layout.
  // Box in the parent's frame, canvas units (y up): lower-left and size.
  Vec2 localMin() const { return localMin_; }
  Vec2 size() const { return size_; }
  // Maps this box's own frame (origin at its lower-left, canvas units, y up) to window pixels.
  const UiAffine& toScreen() const { return toScreen_; }
  // Window-pixel bounds (top-left origin, y down) of the box as drawn.
  Vec2 screenMin() const { return screenMin_; }
  Vec2 screenMax() const { return screenMax_; }
  // The pivot in window pixels (y down) and in screen coordinates (pixels from the lower-left, y up).
  Vec2 screenPivot() const { return screenPivot_; }
  Vec2 worldPivot() const;
  // Degrees on screen, counter-clockwise, and the overall scale of the box.
  float screenRotation() const { return screenRotation_; }
  Vec2 screenScale() const { return screenScale_; }
  // Whether a window point lies inside the box (rotation included).
  bool ContainsScreenPoint(Vec2 p) const;
  bool laidOut() const { return laidOut_; }

  // Sets the layout results (UiSystem's layout pass).
  void SetLayout(Vec2 localMin, Vec2 size, const UiAffine& toScreen, float rotation, Vec2 scale, float screenHeight);
  // The map from the parent's frame to window pixels, kept for tweens that move the pivot.
  const UiAffine& parentToScreen() const { return parentToScreen_; }
  void SetParentToScreen(const UiAffine& a) { parentToScreen_ = a; }

 private:
  Vec2 localMin_{0.0f};
  Vec2 size_{0.0f};
  UiAffine toScreen_;
  UiAffine parentToScreen_;
  Vec2 screenMin_{0.0f};
  Vec2 screenMax_{0.0f};
  Vec2 screenPivot_{0.0f};
  float screenRotation_ = 0.0f;
  Vec2 screenScale_{1.0f};
  float screenHeight_ = 720.0f;
  bool laidOut_ = false;
};

}  // namespace kage
