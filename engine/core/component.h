#pragma once
#include <string>
#include <string_view>

#include "engine/core/object.h"

namespace kage {

class Behaviour;
class GameObject;
class Transform;
struct TypeInfo;

class Component : public Object {
 public:
  ~Component() override;

  GameObject* gameObject() const { return gameObject_; }
  Transform* transform() const;
  const std::string& name() const;
  bool CompareTag(std::string_view tag) const;
  // This component as a behaviour, or null: a virtual call where hooks are
  // dispatched many times a step, cheaper than a dynamic_cast.
  virtual Behaviour* AsBehaviour() { return nullptr; }
  // Registered type of this component (null for unregistered test types).
  // Looked up once: hooks are ordered by it whenever behaviours come and go.
  const TypeInfo* Type() const;
  // Set when Destroy() was called; the component goes at the end of the frame.
  bool IsMarkedForDestroy() const { return markedForDestroy_; }

  template <typename T>
  T* GetComponent() const;

 protected:
  Component() = default;

 private:
  friend class GameObject;
  friend class World;
  GameObject* gameObject_ = nullptr;
  mutable const TypeInfo* type_ = nullptr;  // once found; an unregistered type is looked up again
  bool markedForDestroy_ = false;
};

}  // namespace kage
