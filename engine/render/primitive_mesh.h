#pragma once
#include <cstdint>
#include <vector>

#include "engine/math/math.h"
#include "engine/render/mesh_renderer.h"

namespace kage {

// A vertex of a unit primitive. The vertex shader scales pos by the
// instance's size and moves capsule vertices by cap times the half length of
// the capsule's straight part, so one mesh serves every capsule.
struct PrimitiveVertex {
  Vec3 pos{0.0f};
  float cap = 0.0f;   // +1 upper hemisphere, -1 lower, 0 elsewhere
  Vec3 normal{0.0f};  // of the face: vertices are not shared, so shading is flat
};

// Unit primitives: box and plane 1 m across, sphere, capsule and cylinder
// 1 m in diameter (cylinder 1 m tall). Each triangle has its own three
// vertices, wound so that cross(b - a, c - a) points out of the shape.
struct PrimitiveMesh {
  std::vector<PrimitiveVertex> vertices;
  std::vector<uint16_t> indices;
};

// Level 0 is the full mesh; higher levels have fewer segments (round
// primitives only) for things that cover few pixels.
constexpr int kPrimitiveLods = 4;
PrimitiveMesh BuildPrimitiveMesh(Primitive primitive, int lod = 0);

// How an instance stretches the unit mesh for a renderer's size: xyz scale
// the mesh, w is the capsule's extra half length.
Vec4 PrimitiveScale(Primitive primitive, const Vec3& size);

}  // namespace kage
