#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/math/bounds.h"
#include "engine/math/math.h"

namespace kage {

enum class Primitive : int32_t { Box = 0, Sphere = 1, Capsule = 2, Cylinder = 3, Plane = 4 };

// Draws one flat-shaded primitive. size is in metres: box extents; sphere,
// capsule and cylinder take x as diameter and y as height; a plane lies in
// local XZ with size x by z. Keeps its state headless; the renderer reads the
// live list each frame.
class MeshRenderer : public Behaviour {
 public:
  MeshRenderer();
  ~MeshRenderer() override;

  Primitive primitive = Primitive::Box;
  Vec3 size{1.0f, 1.0f, 1.0f};
  Vec3 center{0.0f};
  Color color;
  bool castShadows = true;

  // Half size of the primitive in its own frame (before the transform).
  Vec3 LocalExtents() const;
  Bounds worldBounds() const;

  void OnEnable() override;
  void OnDisable() override;

  // Renderers that are awake, enabled and in an active hierarchy, in no particular order.
  static const std::vector<MeshRenderer*>& Live();

 private:
  int32_t liveIndex_ = -1;
};

}  // namespace kage
