#pragma once
// A black overlay that fades out, 2.5 of 255 per frame (102 frames), then
// goes away. It counts frames, not time.
#include "engine/core/behaviour.h"
#include "engine/core/ref.h"

namespace kage {

class Image;

class BrightUp : public Behaviour {
 public:
  static constexpr float kStep = 2.5f;

  BrightUp();

  bool isDestroyed = true;  // else the image is only switched off
  Ref<Image> image;
  float currentTrans = 255.0f;

  void OnEnable() override;
  void LateUpdate() override;
};

}  // namespace kage
