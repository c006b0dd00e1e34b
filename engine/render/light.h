#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/math/math.h"

namespace kage {

// The sun: a directional light shining along its transform's +Z, with a shadow map.
class Light : public Behaviour {
 public:
  Light();
  ~Light() override;

  Color color{1.0f, 0.96f, 0.88f, 1.0f};
  float intensity = 1.0f;
  bool shadows = true;
  float shadowStrength = 0.75f;  // 0: shadows do not darken, 1: only ambient light remains
  float shadowDistance = 40.0f;  // metres around the camera that receive shadows
  int shadowResolution = 1024;   // texels along a side of the shadow map

  Vec3 direction() const;
  // The first live light; null when there is none.
  static Light* sun();

  void OnEnable() override;
  void OnDisable() override;

 private:
  int32_t liveIndex_ = -1;
};

}  // namespace kage
