#pragma once
// A method bound by name: target object, component type, method and optional
// arguments, called through the TypeRegistry. Scene data writes one as a list:
//   [{"ref": "/HUD"}, "HUD", "PauseLevel"]  or  [{"ref": "/HUD"}, "HUD", "HideMap", 2.0]
// An empty component type takes the first component that has the method.
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/type_registry.h"
#include "engine/core/value.h"

namespace kage {

struct UiHandler {
  Ref<Object> target;
  std::string component;
  std::string method;
  std::vector<Value> args;

  // Calls the method; extra is appended when the method takes one more argument
  // than the handler carries (a slider's value). Logs and returns false on failure.
  bool Invoke(const Value* extra = nullptr) const;
};

void InvokeAll(const std::vector<UiHandler>& handlers, const Value* extra = nullptr);

template <>
struct FieldTraits<UiHandler> {
  static constexpr const char* kName = "handler";
  static Value To(const UiHandler& h);
  static bool From(const Value& v, UiHandler& out, std::string& err);
};

}  // namespace kage
