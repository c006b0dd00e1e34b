#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/math/math.h"

namespace kage {

// Puts its object on every minimap as a dot. Disabling it (or Remove())
// takes the dot off with the minimap's fade.
class MinimapMarker : public Behaviour {
 public:
  MinimapMarker();
  ~MinimapMarker() override;

  Color color{0.9f, 0.15f, 0.1f, 1.0f};
  float size = 10.0f;  // canvas units

  void Remove() { SetEnabled(false); }

  void OnEnable() override;
  void OnDisable() override;

  // Markers that are awake, enabled and in an active hierarchy, in the order they appeared.
  static const std::vector<MinimapMarker*>& Live();

 private:
  void Leave();
  bool listed_ = false;
};

}  // namespace kage
