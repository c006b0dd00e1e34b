/*
 * Resolves a handler's target, component type and method name at call time, then calls the method
 * through the type registry. Nothing is cached between calls, so each one searches the target
 * again. The field traits convert the same four parts to and from a list value, with arguments
 * starting at index 3.
 */
#include "engine/ui/ui_handler.h"

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace kage {

namespace {
bool Handles(Component& c, const UiHandler& h) {
  const TypeInfo* t = c.Type();
  if (!t || c.IsMarkedForDestroy()) return false;
  // An empty component name skips the type test, so having the method is enough.
  if (!h.component.empty() && !t->IsA(h.component)) return false;
  return t->FindMethod(h.method) != nullptr;
}
}  // namespace

bool UiHandler::Invoke(const Value* extra) const {
  Object* o = target.Get();
  if (!o) {
    Log::Warning("ui: handler {} has no target", method);
    return false;
  }
  Component* chosen = nullptr;
  // A target that is itself a matching component wins; otherwise the components of its game object
  // are tried in order and the first match is taken.
  if (auto* c = dynamic_cast<Component*>(o); c && Handles(*c, *this)) chosen = c;
  if (!chosen) {
    GameObject* go = dynamic_cast<GameObject*>(o);
    if (!go)
      if (auto* c = dynamic_cast<Component*>(o)) go = c->gameObject();
    if (go)
      for (const auto& c : go->components())
        if (Handles(*c, *this)) {
          chosen = c.get();
          break;
        }
  }
  if (!chosen) {
    Log::Warning("ui: no {} with method {} on the handler's target", component.empty() ? "component" : component,
                 method);
    return false;
  }
  std::vector<Value> callArgs = args;
  const MethodInfo* m = chosen->Type()->FindMethod(method);
  // With one stored argument, a method of arity 2 also receives extra, while one of arity 1 is
  // called without it.
  if (extra && m->arity == args.size() + 1) callArgs.push_back(*extra);
  Value result;
  std::string err;
  if (!TypeRegistry::Call(*chosen, method, callArgs, result, err)) {
    Log::Warning("ui: calling {}.{} failed: {}", chosen->Type()->name, method, err);
    return false;
  }
  return true;
}

void InvokeAll(const std::vector<UiHandler>& handlers, const Value* extra) {
  // A handler may change the list (a button re-bound by its own click).
  const std::vector<UiHandler> copy = handlers;
  // Results are ignored, so a handler that returns false does not stop the later ones.
  for (const UiHandler& h : copy) h.Invoke(extra);
}

Value FieldTraits<UiHandler>::To(const UiHandler& h) {
  std::vector<Value> list{Value::ObjectRef(h.target.Get()), Value::String(h.component), Value::String(h.method)};
  for (const Value& a : h.args) list.push_back(a);
  return Value::List(std::move(list));
}

bool FieldTraits<UiHandler>::From(const Value& v, UiHandler& out, std::string& err) {
  if (v.kind != Value::Kind::List || v.list.size() < 3)
    return err = "expected [target, component type, method, arguments...]", false;
  const Value& target = v.list[0];
  if (target.kind != Value::Kind::Object && target.kind != Value::Kind::Null)
    return err = "expected a reference", false;
  if (v.list[1].kind != Value::Kind::String) return err = "expected a component type name", false;
  if (v.list[2].kind != Value::Kind::String || v.list[2].s.empty()) return err = "expected a method name", false;
  // Every check comes before this first write, so a rejected value leaves out unchanged.
  out.target.Reset(target.object);
  out.component = v.list[1].s;
  out.method = v.list[2].s;
  out.args.assign(v.list.begin() + 3, v.list.end());
  return true;
}

}  // namespace kage
