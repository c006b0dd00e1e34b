#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/math/math.h"

namespace kage {

class UiElement;
class UiSystem;

// Root of a screen-space UI tree. Laid out at the reference resolution and
// scaled to fit the screen: the scale is the smaller of the two ratios, and
// the canvas covers the whole screen (its size in canvas units follows the
// screen's aspect). Higher sort orders draw on top and are hit first.
class Canvas : public Behaviour {
 public:
  Canvas();
  ~Canvas() override;

  int sortOrder = 0;
  Vec2 referenceResolution{1280.0f, 720.0f};

  // Window pixels per canvas unit, from the last layout.
  float scaleFactor() const { return scaleFactor_; }
  // Canvas size in canvas units, from the last layout.
  Vec2 size() const { return size_; }
  uint64_t enableSequence() const { return enableSequence_; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class UiSystem;
  float scaleFactor_ = 1.0f;
  Vec2 size_{1280.0f, 720.0f};
  uint64_t enableSequence_ = 0;
  UiSystem* system_ = nullptr;
  // The elements of this canvas's tree, as of elementsVersion_ (a GameObject structure version).
  std::vector<UiElement*> elements_;
  uint64_t elementsVersion_ = 0;
};

}  // namespace kage
