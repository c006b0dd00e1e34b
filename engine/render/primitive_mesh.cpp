/*
 * Builds the unit meshes for the primitives and the scale that fits them to a renderer's size.
 * Shared picks a builder that makes indexed geometry, with AddTriangle settling the winding, and
 * Flatten then splits it into separate triangles with face normals. Capsule halves meet in the
 * unit mesh and are only moved apart by cap, so area, winding and normals are all computed on
 * Probe positions rather than raw ones.
 */
#include "engine/render/primitive_mesh.h"

#include <algorithm>
#include <cmath>

namespace kage {
namespace {

// Segments around the vertical axis and rings pole to pole (even, so a
// capsule splits at its equator), per level of detail.
constexpr int kSegments[kPrimitiveLods] = {16, 10, 6, 4};
constexpr int kRings[kPrimitiveLods] = {10, 6, 4, 2};

// One circle of a lathed profile, on the unit shape; cap is copied to each of its vertices.
struct Ring {
  float y;
  float radius;
  float cap;
};

// Where a vertex lands on a capsule half a metre longer than wide: capsule
// halves are apart there, so the band between them has an area.
Vec3 Probe(const PrimitiveVertex& v) { return v.pos + Vec3(0.0f, v.cap * 0.5f, 0.0f); }

void AddTriangle(PrimitiveMesh& m, uint16_t a, uint16_t b, uint16_t c, const Vec3& outward) {
  const Vec3 pa = Probe(m.vertices[a]), pb = Probe(m.vertices[b]), pc = Probe(m.vertices[c]);
  const Vec3 n = glm::cross(pb - pa, pc - pa);
  // This compares a squared length. Without the test, Flatten would normalize a zero vector for
  // triangles whose corners coincide.
  if (glm::dot(n, n) < 1e-12f) return;  // degenerate at a pole
  // Callers may pass corners in either order, as long as outward is on the right side of the face.
  if (glm::dot(n, outward) < 0) std::swap(b, c);
  m.indices.insert(m.indices.end(), {a, b, c});
}

// A closed surface of revolution from rings listed top to bottom.
PrimitiveMesh Lathe(const std::vector<Ring>& rings, int segments) {
  PrimitiveMesh m;
  // Vertex s of ring k lands at index k * segments + s, which the index arithmetic below relies
  // on.
  for (const Ring& r : rings)
    for (int s = 0; s < segments; ++s) {
      const float a = 2.0f * math::kPi * static_cast<float>(s) / segments;
      m.vertices.push_back({Vec3(std::cos(a) * r.radius, r.y, std::sin(a) * r.radius), r.cap});
    }
  for (size_t k = 0; k + 1 < rings.size(); ++k)
    for (int s = 0; s < segments; ++s) {
      // The last segment wraps to vertex 0, closing the surface without a duplicate seam.
      const int s1 = (s + 1) % segments;
      const auto i00 = static_cast<uint16_t>(k * segments + s), i01 = static_cast<uint16_t>(k * segments + s1);
      const auto i10 = static_cast<uint16_t>((k + 1) * segments + s),
                 i11 = static_cast<uint16_t>((k + 1) * segments + s1);
      // Outward: away from the axis, or along it on flat caps.
      auto outward = [&](uint16_t a, uint16_t b, uint16_t c) {
        // Equal heights alone do not mean a flat cap: the two equator rings of a capsule also
        // share y, but their cap values differ and the band between them is a side wall.
        if (rings[k].y == rings[k + 1].y && rings[k].cap == rings[k + 1].cap)
          return Vec3(0, rings[k].y > 0 ? 1.0f : -1.0f, 0);
        // The shapes are convex and centred on the origin, so a triangle's centroid points
        // outward.
        return (Probe(m.vertices[a]) + Probe(m.vertices[b]) + Probe(m.vertices[c])) / 3.0f;
      };
      AddTriangle(m, i00, i10, i11, outward(i00, i10, i11));
      AddTriangle(m, i00, i11, i01, outward(i00, i11, i01));
    }
  return m;
}

std::vector<Ring> SphereRings(bool capsule, int ringCount) {
  std::vector<Ring> rings;
  for (int k = 0; k <= ringCount; ++k) {
    const float theta = math::kPi * static_cast<float>(k) / ringCount;
    const Ring r{0.5f * std::cos(theta), 0.5f * std::sin(theta), k < ringCount / 2 ? 1.0f : -1.0f};
    // The equator is listed twice, first for the upper half and then for the lower, to make the
    // straight wall. With ringCount 4 a capsule gets six rings, with caps +1, +1, +1, -1, -1, -1.
    if (capsule && k == ringCount / 2) rings.push_back({r.y, r.radius, 1.0f});
    rings.push_back(capsule ? r : Ring{r.y, r.radius, 0.0f});
  }
  return rings;
}

PrimitiveMesh Box() {
  PrimitiveMesh m;
  for (int face = 0; face < 6; ++face) {
    // Faces come in pairs, + then -, for X, Y and Z; u and v are the other two axes.
    const int axis = face / 2;
    const float sign = face % 2 ? -1.0f : 1.0f;
    Vec3 n(0.0f);
    n[axis] = sign;
    Vec3 u(0.0f), v(0.0f);
    u[(axis + 1) % 3] = 1;
    v[(axis + 2) % 3] = 1;
    const auto base = static_cast<uint16_t>(m.vertices.size());
    for (int c = 0; c < 4; ++c) {
      // The corners run round the square, (-,-), (+,-), (+,+), (-,+), so the two triangles below
      // split it along the diagonal from corner 0.
      const float su = (c == 1 || c == 2) ? 0.5f : -0.5f, sv = c >= 2 ? 0.5f : -0.5f;
      m.vertices.push_back({n * 0.5f + u * su + v * sv, 0.0f});
    }
    AddTriangle(m, base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2), n);
    AddTriangle(m, base, static_cast<uint16_t>(base + 2), static_cast<uint16_t>(base + 3), n);
  }
  return m;
}

PrimitiveMesh Plane() {
  PrimitiveMesh m;
  m.vertices = {{{-0.5f, 0, -0.5f}, 0}, {{0.5f, 0, -0.5f}, 0}, {{0.5f, 0, 0.5f}, 0}, {{-0.5f, 0, 0.5f}, 0}};
  AddTriangle(m, 0, 1, 2, math::kUp);
  AddTriangle(m, 0, 2, 3, math::kUp);
  return m;
}

// Every triangle gets its own vertices carrying the face normal.
PrimitiveMesh Flatten(const PrimitiveMesh& shared) {
  PrimitiveMesh m;
  for (size_t k = 0; k + 2 < shared.indices.size(); k += 3) {
    PrimitiveVertex v[3] = {shared.vertices[shared.indices[k]], shared.vertices[shared.indices[k + 1]],
                            shared.vertices[shared.indices[k + 2]]};
    const Vec3 n = glm::normalize(glm::cross(Probe(v[1]) - Probe(v[0]), Probe(v[2]) - Probe(v[0])));
    for (PrimitiveVertex& x : v) {
      x.normal = n;
      // 16 bits are ample: the largest mesh, the level 0 capsule, has 320 triangles and so 960
      // vertices.
      m.indices.push_back(static_cast<uint16_t>(m.vertices.size()));
      m.vertices.push_back(x);
    }
  }
  return m;
}

PrimitiveMesh Shared(Primitive primitive, int lod) {
  switch (primitive) {
    case Primitive::Box:
      return Box();
    case Primitive::Sphere:
      return Lathe(SphereRings(false, kRings[lod]), kSegments[lod]);
    case Primitive::Capsule:
      return Lathe(SphereRings(true, kRings[lod]), kSegments[lod]);
    case Primitive::Cylinder:
      // The rings of radius 0 are the cap centres; half of each cap's triangles collapse there and
      // are dropped, leaving a fan.
      return Lathe({{0.5f, 0.0f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}, {-0.5f, 0.0f, 0}}, kSegments[lod]);
    case Primitive::Plane:
      return Plane();
  }
  return Box();
}

}  // namespace

PrimitiveMesh BuildPrimitiveMesh(Primitive primitive, int lod) {
  // Clamping keeps the level inside the kRings and kSegments tables.
  return Flatten(Shared(primitive, std::clamp(lod, 0, kPrimitiveLods - 1)));
}

Vec4 PrimitiveScale(Primitive primitive, const Vec3& size) {
  const float d = std::abs(size.x);
  switch (primitive) {
    case Primitive::Box:
      return Vec4(size, 0.0f);
    case Primitive::Sphere:
      return Vec4(d, d, d, 0.0f);
    case Primitive::Capsule:
      // The hemispheres already take up d of the height. Size (0.5, 2, 0.5) gives w = (2 - 0.5) /
      // 2 = 0.75, so the total is 0.5 + 2 * 0.75 = 2.
      return Vec4(d, d, d, std::max(std::abs(size.y) - d, 0.0f) * 0.5f);
    case Primitive::Cylinder:
      return Vec4(d, size.y, d, 0.0f);
    case Primitive::Plane:
      // The plane mesh lies at y = 0, so size.y has no effect.
      return Vec4(size.x, 1.0f, size.z, 0.0f);
  }
  return Vec4(1.0f);
}

}  // namespace kage
