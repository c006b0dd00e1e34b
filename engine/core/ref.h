#pragma once
#include <type_traits>

#include "engine/core/object.h"

namespace kage {

// Weak generational handle: reads as null once its target is destroyed.
// Keep these across frames; raw pointers live for one call.
template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) { Reset(p); }
  template <typename U, typename = std::enable_if_t<std::is_base_of_v<T, U>>>
  Ref(const Ref<U>& other) {
    Reset(other.Get());
  }

  T* Get() const {
    if (index_ == kNone) return nullptr;
    Object* o = Object::Resolve(index_, generation_);
    // A marked-destroyed object still resolves until the end of the frame, like the engine it models.
    return o ? static_cast<T*>(o) : nullptr;
  }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  operator T*() const { return Get(); }

  void Reset(T* p = nullptr) {
    if (p) {
      const Object* o = p;
      index_ = o->HandleIndex();
      generation_ = o->HandleGeneration();
    } else {
      index_ = kNone;
      generation_ = 0;
    }
  }

  bool operator==(const Ref& o) const { return Get() == o.Get(); }
  bool operator==(const T* p) const { return Get() == p; }
  bool operator==(std::nullptr_t) const { return Get() == nullptr; }

 private:
  static constexpr uint32_t kNone = 0xFFFFFFFFu;
  uint32_t index_ = kNone;
  uint32_t generation_ = 0;
};

}  // namespace kage
