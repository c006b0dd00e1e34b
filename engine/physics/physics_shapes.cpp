// Geometry shared by the colliders, the queries and the Bullet shapes.
#include <algorithm>
#include <cmath>

#include "engine/core/transform.h"
#include "engine/physics/physics_internal.h"

namespace kage {

// Gathers the chain from t up to the root, then composes it downwards from the root. With a root
// at x=10 of scale 2 and no rotation, a child at local x=1 lands at 10 + 2*1 = 12. Scales multiply
// per component, so shear is not represented.
Pose WorldPose(const Transform& t) {
  constexpr int kMaxDepth = 64;
  const Transform* chain[kMaxDepth];
  int n = 0;
  for (const Transform* p = &t; p; p = p->parent()) {
    // A 65th link would overrun the array, so deeper chains take the Transform's own values;
    // exactly 64 links are still composed here.
    if (n == kMaxDepth) return {t.position(), t.rotation(), t.lossyScale()};
    chain[n++] = p;
  }
  Pose r{chain[n - 1]->localPosition(), chain[n - 1]->localRotation(), chain[n - 1]->localScale()};
  for (int i = n - 2; i >= 0; --i) {
    const Transform* c = chain[i];
    // Position goes first: the child's offset is in its parent's frame, so r must not yet include
    // the child's rotation and scale.
    r.position += r.rotation * (r.scale * c->localPosition());
    r.rotation = r.rotation * c->localRotation();
    r.scale *= c->localScale();
  }
  r.rotation = glm::normalize(r.rotation);
  return r;
}

PlacedShape Place(const Collider& c, const Pose& pose) {
  PlacedShape s;
  s.desc = c.Describe(pose.scale);
  // The scale enters only through Describe; the center is rotated and moved here, not scaled
  // again.
  s.origin = pose.position + pose.rotation * s.desc.center;
  s.rotation = pose.rotation;
  return s;
}

namespace {

Vec3 Axis(int axis) {
  Vec3 a(0.0f);
  a[std::clamp(axis, 0, 2)] = 1.0f;
  return a;
}

// Points inside the shape come back unchanged, so their distance to it is zero.
Vec3 ClosestLocal(const ShapeDesc& d, const Vec3& p) {
  switch (d.kind) {
    case ShapeDesc::Kind::Box:
      return glm::clamp(p, -d.halfExtents, d.halfExtents);
    case ShapeDesc::Kind::Sphere: {
      float len = glm::length(p);
      return len <= d.radius ? p : p * (d.radius / len);
    }
    case ShapeDesc::Kind::Capsule: {
      const int axis = std::clamp(d.axis, 0, 2);
      // Nearest point on the core segment, then out by the radius. For a y capsule with halfHeight
      // 1 and radius 0.5, p=(3,5,0) gives a=(0,1,0), off=(3,4,0), len 5 and the result
      // (0.3,1.4,0).
      Vec3 a = Axis(axis) * std::clamp(p[axis], -d.halfHeight, d.halfHeight);
      Vec3 off = p - a;
      float len = glm::length(off);
      return len <= d.radius ? p : a + off * (d.radius / len);
    }
  }
  return p;
}

}  // namespace

Vec3 ClosestPointOn(const PlacedShape& s, const Vec3& p) {
  Vec3 local = glm::inverse(s.rotation) * (p - s.origin);
  return s.origin + s.rotation * ClosestLocal(s.desc, local);
}

Bounds BoundsOf(const PlacedShape& s) {
  Vec3 half(0.0f);
  switch (s.desc.kind) {
    case ShapeDesc::Kind::Box:
      // Each rotated half axis adds its absolute reach: a unit half-extent box turned 45 degrees
      // about z reaches about 1.414 in x and y.
      for (int axis = 0; axis < 3; ++axis) half += glm::abs(s.rotation * Axis(axis)) * s.desc.halfExtents[axis];
      break;
    case ShapeDesc::Kind::Sphere:
      half = Vec3(s.desc.radius);
      break;
    case ShapeDesc::Kind::Capsule:
      half = glm::abs(s.rotation * Axis(s.desc.axis)) * s.desc.halfHeight + Vec3(s.desc.radius);
      break;
  }
  return {s.origin - half, s.origin + half};
}

std::unique_ptr<btCollisionShape> MakeShape(const ShapeDesc& d) {
  switch (d.kind) {
    case ShapeDesc::Kind::Box:
      return std::make_unique<btBoxShape>(ToBt(glm::max(d.halfExtents, Vec3(1e-4f))));
    case ShapeDesc::Kind::Sphere:
      return std::make_unique<btSphereShape>(std::max(d.radius, 1e-4f));
    case ShapeDesc::Kind::Capsule: {
      const float r = std::max(d.radius, 1e-4f);
      // Bullet's capsule height leaves out the caps: halfHeight 1 and radius 0.5 give h=2, for a
      // total length of 3.
      const float h = 2.0f * d.halfHeight;
      if (d.axis == 0) return std::make_unique<btCapsuleShapeX>(r, h);
      if (d.axis == 2) return std::make_unique<btCapsuleShapeZ>(r, h);
      return std::make_unique<btCapsuleShape>(r, h);
    }
  }
  return nullptr;
}

}  // namespace kage
