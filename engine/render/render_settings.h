#pragma once
#include <cstdint>

#include "engine/core/behaviour.h"
#include "engine/math/math.h"

namespace kage {

// The look of a scene's world: sky (the clear colour), ambient light and
// exponential fog. One per scene; without one the defaults apply.
class RenderSettings : public Behaviour {
 public:
  RenderSettings();
  ~RenderSettings() override;

  Color skyColor{0.55f, 0.72f, 0.90f, 1.0f};
  Color ambientColor{0.42f, 0.46f, 0.52f, 1.0f};
  bool fog = true;
  Color fogColor{0.62f, 0.74f, 0.86f, 1.0f};
  float fogDensity = 0.012f;  // per metre: visibility is exp(-density * distance)

  // The live settings, or the defaults when no scene carries one.
  static const RenderSettings& Current();

  void OnEnable() override;
  void OnDisable() override;

 private:
  int32_t liveIndex_ = -1;
};

}  // namespace kage
