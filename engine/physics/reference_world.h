#pragma once
// A plain Bullet world holding copies of a PhysicsSystem's bodies and static
// shapes, set up and stepped the way a hand-written Bullet program would do
// it: the yardstick the physics benchmark measures the engine's step against.
#include <cstddef>
#include <memory>

#include "engine/math/math.h"

namespace kage {

class PhysicsSystem;

class ReferenceWorld {
 public:
  // Bodies keep the order of the system's bodies (parents first).
  explicit ReferenceWorld(const PhysicsSystem& mirror);
  ~ReferenceWorld();
  ReferenceWorld(const ReferenceWorld&) = delete;
  ReferenceWorld& operator=(const ReferenceWorld&) = delete;

  size_t BodyCount() const;
  Vec3 Position(size_t body) const;
  Vec3 Velocity(size_t body) const;
  void SetVelocity(size_t body, const Vec3& v);
  void Step(float dt);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kage
