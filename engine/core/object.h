#pragma once
#include <cstdint>

namespace kage {

// Base of everything a Ref<T> can point at. Each object owns a slot in a
// process-wide handle table; the slot's generation moves on when the object
// dies, so stale handles read as null.
class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  uint32_t HandleIndex() const { return handleIndex_; }
  uint32_t HandleGeneration() const { return handleGeneration_; }

  // The live object behind a handle, or null.
  static Object* Resolve(uint32_t index, uint32_t generation);

 private:
  uint32_t handleIndex_;
  uint32_t handleGeneration_;
};

}  // namespace kage
