#pragma once
// A level picture pulses: small, medium, large, medium, again and again,
// with a picture of its own for each size.
#include <array>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/math.h"

namespace kage {

class Image;
class RectTransform;

class LevelAnimation : public Behaviour {
 public:
  struct Frame {
    Vec2 size;
    int picture;  // index into animations
  };
  static constexpr std::array<Frame, 4> kFrames{{{{52, 36}, 0}, {{76, 46}, 1}, {{90, 56}, 2}, {{76, 46}, 1}}};

  LevelAnimation();

  std::vector<std::string> animations;  // at least three icon names
  Ref<Image> mImage;
  Ref<RectTransform> mTransform;
  const WaitForSeconds delay{0.15f};

  void OnEnable() override;
  float delaySeconds() const { return delay.seconds; }

 private:
  Routine Pulse();
};

}  // namespace kage
