/*
 * Lets a component answer for its game object, with null, empty or false when it has none, and
 * looks up its registered type.
 */
#include "engine/core/component.h"

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"

namespace kage {

Component::~Component() = default;

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }

const std::string& Component::name() const {
  static const std::string empty;
  return gameObject_ ? gameObject_->name : empty;
}

bool Component::CompareTag(std::string_view tag) const { return gameObject_ && gameObject_->tag == tag; }

const TypeInfo* Component::Type() const {
  // typeid gives the most derived class. The result is cached, but a null one is looked up again
  // on the next call.
  if (!type_) type_ = TypeRegistry::Find(typeid(*this));
  return type_;
}

}  // namespace kage
