/*
 * Keeps the table of reflected component types and uses it to read, write and call members by
 * name. Add creates an entry that the caller fills with fields and methods; lookups then go by
 * name or by C++ type and climb from a type to its bases. GetField, SetField and Call find the
 * component's type, then the member, then run its stored accessor. The conversions here turn
 * generic Values into floats, rotations and colors, and failures come back as false with a message
 * in err.
 */
#include "engine/core/type_registry.h"

#include <fmt/format.h>

#include <cmath>
#include <map>
#include <mutex>

#include "engine/core/behaviour.h"

namespace kage {
namespace {

// The vector owns the entries and both maps point at them. Each entry has its own allocation, so
// pointers handed out stay valid as the vector grows.
struct Registry {
  std::vector<std::unique_ptr<TypeInfo>> types;
  std::map<std::string, TypeInfo*, std::less<>> byName;
  std::map<std::type_index, TypeInfo*> byType;
};

Registry& TheRegistry() {
  // Created on first use, so types registered during static initialization find it ready whatever
  // order the source files start in.
  static Registry r;
  return r;
}

}  // namespace

const char* Value::KindName(Kind k) {
  switch (k) {
    case Kind::Null: return "null";
    case Kind::Bool: return "bool";
    case Kind::Int: return "int";
    case Kind::Float: return "float";
    case Kind::String: return "string";
    case Kind::Vector: return "vector";
    case Kind::Object: return "reference";
    case Kind::List: return "list";
  }
  // Reached only by a value outside the enum; the switch has no default case.
  return "?";
}

namespace detail {

bool NumberFrom(const Value& v, double& out, std::string& err) {
  if (!v.IsNumber()) return err = std::string("expected a number, got ") + Value::KindName(v.kind), false;
  out = v.Number();
  // NaN and infinity are refused here, before they can reach a field.
  if (!std::isfinite(out)) return err = "expected a finite number", false;
  return true;
}

// The low bound is signed and the high one unsigned, so one message covers both negative minimums
// and the top of the uint64 range.
std::string OutOfRange(int64_t lo, uint64_t hi) { return fmt::format("expected an integer in {}..{}", lo, hi); }

// Accepts a Vector as it stands or a List checked element by element, then checks the count. On
// failure out may hold the elements converted so far, so use it only when the result is true.
bool FloatsFrom(const Value& v, size_t minCount, size_t maxCount, std::vector<float>& out, std::string& err) {
  out.clear();
  if (v.kind == Value::Kind::Vector) {
    out = v.vec;
  } else if (v.kind == Value::Kind::List) {
    for (const auto& e : v.list) {
      double d;
      if (!NumberFrom(e, d, err)) return false;
      // Checked before the cast, because converting a double beyond the float range is undefined:
      // 1e39 is refused here although it is a finite double.
      if (std::fabs(d) > std::numeric_limits<float>::max()) return err = "number out of range for a float", false;
      out.push_back(static_cast<float>(d));
    }
  } else {
    return err = "expected a list of numbers", false;
  }
  if (out.size() < minCount || out.size() > maxCount) {
    err = minCount == maxCount ? fmt::format("expected {} numbers, got {}", minCount, out.size())
                               : fmt::format("expected {}-{} numbers, got {}", minCount, maxCount, out.size());
    return false;
  }
  return true;
}

}  // namespace detail

// Writes three Euler angles, a form that From accepts, so a saved rotation can be read back.
Value FieldTraits<Quat>::To(const Quat& q) {
  Vec3 e = math::ToEuler(q);
  return Value::Vector({e.x, e.y, e.z});
}

bool FieldTraits<Quat>::From(const Value& v, Quat& out, std::string& err) {
  std::vector<float> f;
  if (!detail::FloatsFrom(v, 3, 4, f, err)) return false;
  // Three numbers are Euler angles; four are a quaternion in x, y, z, w order. The Quat
  // constructor takes w first, hence f[3] in front. Normalizing lets the four be given at any
  // non-zero length.
  out = f.size() == 3 ? math::Euler(f[0], f[1], f[2]) : glm::normalize(Quat(f[3], f[0], f[1], f[2]));
  return true;
}

bool FieldTraits<Color>::From(const Value& v, Color& out, std::string& err) {
  std::vector<float> f;
  if (!detail::FloatsFrom(v, 3, 4, f, err)) return false;
  // Alpha defaults to opaque when only three numbers are given.
  out = {f[0], f[1], f[2], f.size() == 4 ? f[3] : 1.0f};
  return true;
}

// Looked up on each call rather than stored, so a base may be registered after the types derived
// from it. A base of void, or one not registered, ends the chain.
const TypeInfo* TypeInfo::base() const { return baseType == typeid(void) ? nullptr : TypeRegistry::Find(baseType); }

// Searches from the most derived type upwards, so a field there hides one of the same name in a
// base.
const FieldInfo* TypeInfo::FindField(std::string_view field) const {
  for (const TypeInfo* t = this; t; t = t->base())
    for (const auto& f : t->fields)
      if (f.name == field) return &f;
  return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view method) const {
  for (const TypeInfo* t = this; t; t = t->base())
    for (const auto& m : t->methods)
      if (m.name == method) return &m;
  return nullptr;
}

// Looks at this type only; unlike FindField, static fields are not inherited.
const FieldInfo* TypeInfo::FindStaticField(std::string_view field) const {
  for (const auto& f : staticFields)
    if (f.name == field) return &f;
  return nullptr;
}

bool TypeInfo::IsA(std::string_view typeName) const {
  for (const TypeInfo* t = this; t; t = t->base())
    if (t->name == typeName) return true;
  return false;
}

std::vector<const FieldInfo*> TypeInfo::AllFields() const {
  std::vector<const TypeInfo*> chain;
  // Inserting at the front puts the root base first, so base fields are listed before derived
  // ones. A field that hides a base field does not replace it: both appear.
  for (const TypeInfo* t = this; t; t = t->base()) chain.insert(chain.begin(), t);
  std::vector<const FieldInfo*> out;
  for (const TypeInfo* t : chain)
    for (const auto& f : t->fields) out.push_back(&f);
  return out;
}

TypeInfo& TypeRegistry::Add(std::string name, std::type_index type, std::type_index base) {
  auto& r = TheRegistry();
  auto info = std::make_unique<TypeInfo>();
  info->name = name;
  info->type = type;
  info->baseType = base;
  TypeInfo* raw = info.get();
  r.types.push_back(std::move(info));
  // Registering a name or type again points the maps at the newer entry, while the older one stays
  // in types and still shows up in All.
  r.byName[name] = raw;
  r.byType[type] = raw;
  return *raw;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) {
  auto& r = TheRegistry();
  // The map's transparent comparison searches with the string_view directly, without building a
  // string.
  auto it = r.byName.find(name);
  return it == r.byName.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) {
  auto& r = TheRegistry();
  auto it = r.byType.find(type);
  return it == r.byType.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::All() {
  std::vector<const TypeInfo*> out;
  for (auto& t : TheRegistry().types) out.push_back(t.get());
  return out;
}

namespace {
const TypeInfo* TypeOrError(Component& c, std::string& err) {
  // Type() returns null for a component whose class was never registered; the callers stop there
  // with this message.
  const TypeInfo* t = c.Type();
  if (!t) err = "component type is not registered";
  return t;
}
}  // namespace

bool TypeRegistry::GetField(Component& c, std::string_view field, Value& out, std::string& err) {
  const TypeInfo* t = TypeOrError(c, err);
  if (!t) return false;
  const FieldInfo* f = t->FindField(field);
  if (!f) return err = "unknown field \"" + std::string(field) + "\" of " + t->name, false;
  // Assigned only once the field is found, so out keeps its old value on failure.
  out = f->get(&c);
  return true;
}

bool TypeRegistry::SetField(Component& c, std::string_view field, const Value& v, std::string& err) {
  const TypeInfo* t = TypeOrError(c, err);
  if (!t) return false;
  const FieldInfo* f = t->FindField(field);
  if (!f) return err = "unknown field \"" + std::string(field) + "\" of " + t->name, false;
  // Converting and checking the value is left to the field's own setter, which also fills err.
  return f->set(&c, v, err);
}

bool TypeRegistry::Call(Component& c, std::string_view method, const std::vector<Value>& args, Value& result,
                        std::string& err) {
  const TypeInfo* t = TypeOrError(c, err);
  if (!t) return false;
  const MethodInfo* m = t->FindMethod(method);
  if (!m) return err = "unknown method \"" + std::string(method) + "\" of " + t->name, false;
  // The arguments are passed on unchecked; the stored callable judges their number and kinds.
  return m->call(&c, args, result, err);
}

// Registered with no base, so the chain ends here; types that name Behaviour as their base inherit
// the field through FindField. Writes go through SetEnabled, not straight to a member.
KAGE_REGISTER(Behaviour, void) { t.Property("enabled", &Behaviour::IsEnabled, &Behaviour::SetEnabled); }

}  // namespace kage
