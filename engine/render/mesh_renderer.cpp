/*
 * Lists the enabled mesh renderers and works out the space each one fills. LocalExtents turns
 * primitive and size into a half box, and worldBounds carries that box through the transform.
 */
#include "engine/render/mesh_renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/render/live_list.h"

namespace kage {

MeshRenderer::MeshRenderer() { SetHooks(kHookNone); }
MeshRenderer::~MeshRenderer() { LiveList<MeshRenderer>::Leave(liveIndex_); }

const std::vector<MeshRenderer*>& MeshRenderer::Live() { return LiveList<MeshRenderer>::All(); }
void MeshRenderer::OnEnable() { LiveList<MeshRenderer>::Join(this, liveIndex_); }
void MeshRenderer::OnDisable() { LiveList<MeshRenderer>::Leave(liveIndex_); }

Vec3 MeshRenderer::LocalExtents() const {
  const float d = std::abs(size.x) * 0.5f;
  switch (primitive) {
    case Primitive::Box:
      return glm::abs(size) * 0.5f;
    case Primitive::Sphere:
      return Vec3(d);
    case Primitive::Capsule:
      // A capsule is never shorter than its diameter: size (1, 0.4, 1) gives a half height of 0.5,
      // a sphere, matching the clamp in PrimitiveScale.
      return Vec3(d, std::max(d, std::abs(size.y) * 0.5f), d);
    case Primitive::Cylinder:
      return Vec3(d, std::abs(size.y) * 0.5f, d);
    case Primitive::Plane:
      return Vec3(std::abs(size.x) * 0.5f, 0.0f, std::abs(size.z) * 0.5f);
  }
  return Vec3(0.0f);
}

Bounds MeshRenderer::worldBounds() const {
  const Mat4 m = transform()->localToWorldMatrix();
  const Vec3 c = Vec3(m * Vec4(center, 1.0f));
  const Vec3 e = LocalExtents();
  // Extents of a box under a linear map: sum of the absolute columns.
  Vec3 half(0.0f);
  // The box stays axis-aligned, so rotation enlarges it: a unit cube turned 45 degrees about Y
  // gets half x = 0.5 * 0.707 + 0.5 * 0.707 = 0.707.
  for (int axis = 0; axis < 3; ++axis) half += glm::abs(Vec3(m[axis])) * e[axis];
  return {c - half, c + half};
}

KAGE_REGISTER(MeshRenderer, Behaviour) {
  t.Field("primitive", &MeshRenderer::primitive);
  t.Field("size", &MeshRenderer::size);
  t.Field("center", &MeshRenderer::center);
  t.Field("color", &MeshRenderer::color);
  t.Field("castShadows", &MeshRenderer::castShadows);
}

}  // namespace kage
