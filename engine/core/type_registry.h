/*
 * Turns C++ members into entries that can be looked up and used by name at run time.
 * FieldTraits<T> converts one C++ type to and from a Value; From reports a bad value through its
 * return and err instead of throwing. TypeBuilder<T> wraps member pointers in closures that take a
 * plain Component*, cast it to T and convert through FieldTraits, and stores them in the type's
 * TypeInfo. KAGE_REGISTER drives this during static initialisation: DefineType adds the TypeInfo,
 * sets its factory, then runs the registration body. From then on a caller needs only a component,
 * a name and Values.
 */
#pragma once
// Every component type registers its name, factory, fields and callable
// methods here; scene loading, the automation driver, animation events and
// button bindings all go through it.
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/assets/assets.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/value.h"
#include "engine/math/math.h"

namespace kage {

// ---- conversions between field types and Value ----------------------------

template <typename T, typename = void>
struct FieldTraits;  // unsupported field type: no specialisation

namespace detail {
// Finds the T an object stands for: the object itself, its GameObject, or a component on it.
template <typename T>
T* CastObject(Object* o) {
  // Null goes in and null comes out, so a caller tests only the result.
  if (!o) return nullptr;
  // A direct match wins before any search, so a reference to one particular component yields that
  // component even if its object carries others of the same type.
  if (auto* t = dynamic_cast<T*>(o)) return t;
  GameObject* go = dynamic_cast<GameObject*>(o);
  // For a component of another type, the search moves to its owner: a field of type A given a
  // component of type B gets the A on the same GameObject.
  if (!go)
    if (auto* c = dynamic_cast<Component*>(o)) go = c->gameObject();
  if (!go) return nullptr;
  if constexpr (std::is_same_v<T, GameObject>) {
    return go;
  } else if constexpr (std::is_same_v<T, Transform>) {
    return go->transform();
  } else if constexpr (std::is_base_of_v<Component, T>) {
    return go->GetComponent<T>();
  } else {
    // T is neither GameObject nor a Component, so once the direct cast has failed there is nothing
    // on a GameObject to search for.
    return nullptr;
  }
}
bool NumberFrom(const Value& v, double& out, std::string& err);
// The bounds are signed below and unsigned above so that one function can report both the lowest
// int64_t and the highest uint64_t.
std::string OutOfRange(int64_t lo, uint64_t hi);
}  // namespace detail

template <>
struct FieldTraits<bool> {
  static constexpr const char* kName = "bool";
  static Value To(bool v) { return Value::Bool(v); }
  static bool From(const Value& v, bool& out, std::string& err) {
    // The returns here use the comma operator: the assignment happens first, then the value after
    // the comma is returned.
    if (v.kind == Value::Kind::Bool) return out = v.b, true;
    // Any nonzero integer reads as true, so 2 gives true and 0 gives false; a Float such as 1.0 is
    // refused.
    if (v.kind == Value::Kind::Int) return out = v.i != 0, true;
    err = "expected a bool";
    return false;
  }
};

// Covers every integral type but bool, which has its own specialisation above.
template <typename T>
struct FieldTraits<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static constexpr const char* kName = "int";
  static Value To(T v) { return Value::Int(static_cast<int64_t>(v)); }
  static bool From(const Value& v, T& out, std::string& err) {
    using Limits = std::numeric_limits<T>;
    // Integers are range-checked as integers and never pass through a double, which would round
    // large ones: 9007199254740993 (2^53 + 1) would become 9007199254740992.
    if (v.kind == Value::Kind::Int) {
      if (!std::in_range<T>(v.i)) return err = detail::OutOfRange(Limits::min(), Limits::max()), false;
      out = static_cast<T>(v.i);
      return true;
    }
    double d;
    if (!detail::NumberFrom(v, d, err)) return false;
    // 3.0 is taken as 3, while 3.5 is refused rather than rounded. NaN is refused here too, since
    // it never equals itself.
    if (d != std::trunc(d)) return err = "expected an integer", false;
    // Compared as doubles before the cast: converting an out-of-range double is undefined.
    if (!(d >= static_cast<double>(Limits::min()) && d < std::ldexp(1.0, Limits::digits)))
      return err = detail::OutOfRange(Limits::min(), Limits::max()), false;
    // The cast is defined because of the check above. Its upper bound is exclusive and a power of
    // two, which a double holds exactly: a uint8_t has 8 digits, so d must be below 256. The
    // maximum of a 64-bit type would itself round up when converted to double.
    out = static_cast<T>(d);
    return true;
  }
};

// Enums travel as plain integers. The range enforced is that of the underlying type, not the list
// of enumerators, so 300 fails for an enum based on uint8_t.
template <typename T>
struct FieldTraits<T, std::enable_if_t<std::is_enum_v<T>>> {
  static constexpr const char* kName = "enum";
  static Value To(T v) { return Value::Int(static_cast<int64_t>(v)); }
  static bool From(const Value& v, T& out, std::string& err) {
    std::underlying_type_t<T> raw{};
    if (!FieldTraits<std::underlying_type_t<T>>::From(v, raw, err)) return false;
    out = static_cast<T>(raw);
    return true;
  }
};

template <typename T>
struct FieldTraits<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static constexpr const char* kName = "float";
  static Value To(T v) { return Value::Float(static_cast<double>(v)); }
  static bool From(const Value& v, T& out, std::string& err) {
    double d;
    if (!detail::NumberFrom(v, d, err)) return false;
    // Checked before the cast because narrowing a double beyond the target's range is undefined.
    // For a float the limit is about 3.4e38, so 1e39 and infinity both fail.
    if (std::fabs(d) > static_cast<double>(std::numeric_limits<T>::max()))
      return err = "number out of range for a float", false;
    out = static_cast<T>(d);
    return true;
  }
};

template <>
struct FieldTraits<std::string> {
  static constexpr const char* kName = "string";
  static Value To(const std::string& v) { return Value::String(v); }
  static bool From(const Value& v, std::string& out, std::string& err) {
    if (v.kind != Value::Kind::String) return err = "expected a string", false;
    out = v.s;
    return true;
  }
};

namespace detail {
bool FloatsFrom(const Value& v, size_t minCount, size_t maxCount, std::vector<float>& out, std::string& err);
}

template <int N>
struct VecTraits {
  using V = glm::vec<N, float, glm::defaultp>;
  static Value To(const V& v) {
    std::vector<float> f(N);
    for (int k = 0; k < N; ++k) f[k] = v[k];
    return Value::Vector(std::move(f));
  }
  static bool From(const Value& v, V& out, std::string& err) {
    std::vector<float> f;
    // N is passed as both the least and the greatest count. The floats land in a local vector
    // first, so out keeps its old value when the conversion fails.
    if (!detail::FloatsFrom(v, N, N, f, err)) return false;
    for (int k = 0; k < N; ++k) out[k] = f[k];
    return true;
  }
};
template <>
struct FieldTraits<Vec2> : VecTraits<2> {
  static constexpr const char* kName = "vec2";
};
template <>
struct FieldTraits<Vec3> : VecTraits<3> {
  static constexpr const char* kName = "vec3";
};
template <>
struct FieldTraits<Vec4> : VecTraits<4> {
  static constexpr const char* kName = "vec4";
};

// Rotations read and write as Euler degrees; four numbers are taken as x, y, z, w.
template <>
struct FieldTraits<Quat> {
  static constexpr const char* kName = "rotation";
  static Value To(const Quat& q);
  static bool From(const Value& v, Quat& out, std::string& err);
};

template <>
struct FieldTraits<Color> {
  static constexpr const char* kName = "color";
  static Value To(const Color& c) { return Value::Vector({c.r, c.g, c.b, c.a}); }
  static bool From(const Value& v, Color& out, std::string& err);
};

template <typename T>
struct FieldTraits<Ref<T>, std::enable_if_t<std::is_base_of_v<Object, T>>> {
  static constexpr const char* kName = "reference";
  static Value To(const Ref<T>& r) { return Value::ObjectRef(r.Get()); }
  static bool From(const Value& v, Ref<T>& out, std::string& err) {
    // Null is a valid value here and clears the reference; a value of any other kind than Object
    // is an error.
    if (v.kind == Value::Kind::Null) return out.Reset(), true;
    if (v.kind != Value::Kind::Object) return err = "expected a reference", false;
    // The object need not be of type T itself: a GameObject or a sibling component resolves to the
    // T beside it.
    T* t = detail::CastObject<T>(v.object);
    if (!t) return err = "the referenced object has no component of the field's type", false;
    out.Reset(t);
    return true;
  }
};

// Raw pointers share the lookup and error texts of Ref<T>; this is what lets a method take a plain
// T* argument.
template <typename T>
struct FieldTraits<T*, std::enable_if_t<std::is_base_of_v<Object, T>>> {
  static constexpr const char* kName = "reference";
  static Value To(T* p) { return Value::ObjectRef(p); }
  static bool From(const Value& v, T*& out, std::string& err) {
    Ref<T> r;
    if (!FieldTraits<Ref<T>>::From(v, r, err)) return false;
    out = r.Get();
    return true;
  }
};

template <typename T>
struct FieldTraits<std::shared_ptr<T>, std::enable_if_t<std::is_base_of_v<Asset, T>>> {
  static constexpr const char* kName = "asset";
  static Value To(const std::shared_ptr<T>& a) {
    if (!a) return Value::Null();
    // The path makes the value readable as text, and the asset beside it lets From return the same
    // instance without loading.
    Value v = Value::String(a->assetPath);
    v.asset = a;
    return v;
  }
  static bool From(const Value& v, std::shared_ptr<T>& out, std::string& err) {
    if (v.kind == Value::Kind::Null) return out.reset(), true;
    // Copies (Instantiate) hand the asset itself over, so assets made in code copy too.
    if (auto direct = std::dynamic_pointer_cast<T>(v.asset)) return out = std::move(direct), true;
    if (v.kind != Value::Kind::String) return err = "expected an asset path", false;
    // out is assigned even when the load yields null. The setters in TypeBuilder convert into a
    // temporary, so a failed load still leaves the component's old asset in place.
    out = Assets::Load<T>(v.s, &err);
    return out != nullptr;
  }
};

namespace detail {
// T is given explicitly and List is deduced, so one function serves both vectors and arrays.
template <typename T, typename List>
Value ListTo(const List& list) {
  std::vector<Value> out;
  out.reserve(list.size());
  for (const auto& e : list) out.push_back(FieldTraits<T>::To(e));
  return Value::List(std::move(out));
}
// Converts every element of v into out, which has room for them all.
template <typename T, typename It>
bool ElementsFrom(const Value& v, It out, std::string& err) {
  for (size_t k = 0; k < v.list.size(); ++k, ++out) {
    T e{};
    // Stops at the first bad element and puts its zero-based index before the message. Nested
    // lists build a path this way: a wrong string in row 1, column 0 reports "element 1: element
    // 0: expected a string".
    if (!FieldTraits<T>::From(v.list[k], e, err)) return err = "element " + std::to_string(k) + ": " + err, false;
    *out = std::move(e);
  }
  return true;
}
}  // namespace detail

template <typename T>
struct FieldTraits<std::vector<T>> {
  static constexpr const char* kName = "list";
  static Value To(const std::vector<T>& list) { return detail::ListTo<T>(list); }
  static bool From(const Value& v, std::vector<T>& out, std::string& err) {
    if (v.kind != Value::Kind::List) return err = "expected a list", false;
    // Sized up front because ElementsFrom writes through an iterator and never grows the target.
    // Filling a local keeps out unchanged if a later element fails.
    std::vector<T> result(v.list.size());
    if (!detail::ElementsFrom<T>(v, result.begin(), err)) return false;
    out = std::move(result);
    return true;
  }
};

// Fixed-size tables; nested arrays read as nested lists.
template <typename T, size_t N>
struct FieldTraits<std::array<T, N>> {
  static constexpr const char* kName = "list";
  static Value To(const std::array<T, N>& list) { return detail::ListTo<T>(list); }
  static bool From(const Value& v, std::array<T, N>& out, std::string& err) {
    if (v.kind != Value::Kind::List) return err = "expected a list", false;
    // The count must match exactly. This check also guards the write below, as ElementsFrom loops
    // over the length of the incoming list, not N.
    if (v.list.size() != N)
      return err = "expected " + std::to_string(N) + " elements, got " + std::to_string(v.list.size()), false;
    std::array<T, N> result = out;  // not value-initialised: clang 14 crashes on big nested string tables
    if (!detail::ElementsFrom<T>(v, result.begin(), err)) return false;
    out = std::move(result);
    return true;
  }
};

// Text constants; read only, so there is no From.
template <>
struct FieldTraits<const char*> {
  static constexpr const char* kName = "string";
  // A null constant reads as an empty string. With no From, a const char* can be registered
  // through Constant or ReadOnly, but Field and Static would not compile.
  static Value To(const char* v) { return Value::String(v ? v : ""); }
};

// ---- type information -----------------------------------------------------

struct FieldInfo {
  std::string name;
  std::string typeName;
  std::function<Value(const Component* self)> get;  // self is null for class-level fields
  // Returns false and fills err when the value does not convert; for a read-only field it always
  // does so.
  std::function<bool(Component* self, const Value&, std::string& err)> set;
  bool readOnly = false;
};

// arity is the exact number of arguments the call accepts; default arguments in the C++
// declaration do not count.
struct MethodInfo {
  std::string name;
  size_t arity = 0;
  std::function<bool(Component* self, const std::vector<Value>& args, Value& result, std::string& err)> call;
};

struct TypeInfo {
  std::string name;
  // std::type_index has no default constructor, so typeid(void) stands for "none"; a type
  // registered with Base void keeps it as its base type.
  std::type_index type = typeid(void);
  std::type_index baseType = typeid(void);
  int executionOrder = 0;
  std::function<std::unique_ptr<Component>()> factory;  // null for abstract types and static classes
  std::vector<FieldInfo> fields;
  std::vector<MethodInfo> methods;
  std::vector<FieldInfo> staticFields;

  const TypeInfo* base() const;
  // Searches this type, then its bases.
  const FieldInfo* FindField(std::string_view field) const;
  const MethodInfo* FindMethod(std::string_view method) const;
  const FieldInfo* FindStaticField(std::string_view field) const;
  bool IsA(std::string_view typeName) const;
  // Every field including the bases', base fields first.
  std::vector<const FieldInfo*> AllFields() const;
};

class TypeRegistry {
 public:
  // Runs during static initialisation, whose order across source files is unspecified, so a type
  // may be added before its base; the base is therefore given as a type_index, not a pointer.
  // DefineType goes on using the returned reference until the registration body ends, so it must
  // stay valid that long.
  static TypeInfo& Add(std::string name, std::type_index type, std::type_index base);
  static const TypeInfo* Find(std::string_view name);
  static const TypeInfo* Find(std::type_index type);
  static std::vector<const TypeInfo*> All();
  // Field access by name on a component; false with err when the field is unknown or the value wrong.
  static bool GetField(Component& c, std::string_view field, Value& out, std::string& err);
  static bool SetField(Component& c, std::string_view field, const Value& v, std::string& err);
  static bool Call(Component& c, std::string_view method, const std::vector<Value>& args, Value& result,
                   std::string& err);
};

namespace detail {
// Takes a member function pointer type apart into return type, argument types and count. An
// overloaded method must be cast to one signature before it is passed to Method, or F cannot be
// deduced.
template <typename F>
struct MemberFn;
template <typename C, typename R, typename... A>
struct MemberFn<R (C::*)(A...)> {
  using Ret = R;
  using Args = std::tuple<std::decay_t<A>...>;
  // Args holds decayed types, so a const std::string& parameter is converted into a std::string
  // that the tuple owns for the length of the call.
  static constexpr size_t kArity = sizeof...(A);
};
template <typename C, typename R, typename... A>
struct MemberFn<R (C::*)(A...) const> : MemberFn<R (C::*)(A...)> {};

// Shares the signature of FieldInfo::set, so read-only entries still have a callable setter and
// writers need no null check.
inline bool RefuseWrite(Component*, const Value&, std::string& err) { return err = "read-only field", false; }

// Needs in to hold at least as many values as the tuple; Method checks the count before calling.
template <typename Tuple, size_t... I>
bool ConvertArgs(const std::vector<Value>& in, Tuple& out, std::string& err, std::index_sequence<I...>) {
  // The fold runs left to right, and once ok is false the remaining conversions are skipped, so
  // err describes the first bad argument. Indices start at zero: a bad second argument gives
  // "argument 1: ...".
  bool ok = true;
  ((ok = ok && (FieldTraits<std::tuple_element_t<I, Tuple>>::From(in[I], std::get<I>(out), err) ||
                (err = "argument " + std::to_string(I) + ": " + err, false))),
   ...);
  return ok;
}
}  // namespace detail

template <typename T>
class TypeBuilder {
 public:
  // Keeps only a reference: each call below writes straight into the registered TypeInfo and
  // returns the builder for chaining.
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  TypeBuilder& Order(int order) {
    info_.executionOrder = order;
    return *this;
  }

  // Every object has exactly one (Transform): data can reach its fields but never add another.
  TypeBuilder& NotAddable() {
    // Holds because DefineType sets the factory before it runs the registration body; setting it
    // afterwards would undo this.
    info_.factory = nullptr;
    return *this;
  }

  template <typename M>
  TypeBuilder& Field(std::string name, M T::*member) {
    // The member pointer is captured by value, so one closure serves every instance of T and self
    // picks the object.
    info_.fields.push_back(
        {std::move(name), FieldTraits<M>::kName,
         [member](const Component* self) { return FieldTraits<M>::To(static_cast<const T*>(self)->*member); },
         [member](Component* self, const Value& v, std::string& err) {
           // Conversion goes into a temporary, so a bad value never leaves the component's field
           // half written. This also requires M to be default constructible.
           M tmp{};
           if (!FieldTraits<M>::From(v, tmp, err)) return false;
           static_cast<T*>(self)->*member = std::move(tmp);
           return true;
         }});
    return *this;
  }

  // A field read and written through accessors (enabled flags, transforms).
  template <typename G, typename S>
  TypeBuilder& Property(std::string name, G getter, S setter) {
    using M = std::decay_t<decltype((std::declval<const T&>().*getter)())>;
    // M is the getter's decayed return type, so a getter returning const Vec3& uses the traits of
    // Vec3. The getter must be const, as it is called on a const T.
    info_.fields.push_back(
        {std::move(name), FieldTraits<M>::kName,
         [getter](const Component* self) { return FieldTraits<M>::To((static_cast<const T*>(self)->*getter)()); },
         [setter](Component* self, const Value& v, std::string& err) {
           M tmp{};
           // The setter runs only after the conversion succeeds, so none of its side effects
           // follow a rejected value.
           if (!FieldTraits<M>::From(v, tmp, err)) return false;
           (static_cast<T*>(self)->*setter)(tmp);
           return true;
         }});
    return *this;
  }

  template <typename M>
  TypeBuilder& ReadOnly(std::string name, M (T::*getter)() const) {
    info_.fields.push_back({std::move(name), FieldTraits<std::decay_t<M>>::kName,
                            [getter](const Component* self) {
                              return FieldTraits<std::decay_t<M>>::To((static_cast<const T*>(self)->*getter)());
                            },
                            detail::RefuseWrite});
    // The flag lets callers see in advance that a write will be refused; the refusal itself comes
    // from RefuseWrite.
    info_.fields.back().readOnly = true;
    return *this;
  }

  template <typename F>
  TypeBuilder& Method(std::string name, F fn) {
    using Info = detail::MemberFn<F>;
    MethodInfo m;
    m.name = std::move(name);
    m.arity = Info::kArity;
    m.call = [fn](Component* self, const std::vector<Value>& args, Value& result, std::string& err) {
      // Must come before ConvertArgs, which indexes args without checking its length.
      if (args.size() != Info::kArity) return err = "expected " + std::to_string(Info::kArity) + " arguments", false;
      typename Info::Args converted{};
      // All arguments are converted before the method runs, so a bad one means no call at all and
      // result stays as it was.
      if (!detail::ConvertArgs(args, converted, err, std::make_index_sequence<Info::kArity>{})) return false;
      T* obj = static_cast<T*>(self);
      if constexpr (std::is_void_v<typename Info::Ret>) {
        // The arguments are passed as lvalues of the tuple. A method that takes a non-const
        // reference therefore changes only this temporary copy, and the caller's args stay the
        // same.
        std::apply([&](auto&&... a) { (obj->*fn)(a...); }, converted);
        result = Value::Null();
      } else {
        // A method returning a reference has its result copied here, and the return type needs a
        // FieldTraits with a To.
        result = FieldTraits<std::decay_t<typename Info::Ret>>::To(
            std::apply([&](auto&&... a) { return (obj->*fn)(a...); }, converted));
      }
      return true;
    };
    info_.methods.push_back(std::move(m));
    return *this;
  }

  // Class-level fields of a type (process-wide state).
  template <typename M>
  TypeBuilder& Static(std::string name, M* variable) {
    // The closures ignore self and hold the variable's address, so it must live as long as the
    // registry is used; a static member does.
    info_.staticFields.push_back({std::move(name), FieldTraits<M>::kName,
                                  [variable](const Component*) { return FieldTraits<M>::To(*variable); },
                                  [variable](Component*, const Value& v, std::string& err) {
                                    M tmp = *variable;  // a copy, not M{}: see FieldTraits<std::array>
                                    // As with instance fields, the shared variable changes only
                                    // once the whole value has converted.
                                    if (!FieldTraits<M>::From(v, tmp, err)) return false;
                                    *variable = std::move(tmp);
                                    return true;
                                  }});
    return *this;
  }

  // Class-level constants: readable from outside, never written.
  template <typename M>
  TypeBuilder& Constant(std::string name, const M* constant) {
    // Needs only To, so tables of const char* can be registered here even though they cannot be
    // read back.
    info_.staticFields.push_back({std::move(name), FieldTraits<M>::kName,
                                  [constant](const Component*) { return FieldTraits<M>::To(*constant); },
                                  detail::RefuseWrite});
    info_.staticFields.back().readOnly = true;
    return *this;
  }

 private:
  TypeInfo& info_;
};

// Returns true only so that KAGE_REGISTER can use the call to initialise a static bool, which
// makes registration run before anything asks for the type.
template <typename T, typename Base>
bool DefineType(const char* name, void (*body)(TypeBuilder<T>&)) {
  TypeInfo& info = TypeRegistry::Add(name, typeid(T), typeid(Base));
  // Types that are not components keep a null factory, as do abstract ones and those without a
  // default constructor. if constexpr is required: the new expression would not compile for them.
  if constexpr (std::is_base_of_v<Component, T>) {
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
      info.factory = [] { return std::unique_ptr<Component>(new T()); };
  }
  TypeBuilder<T> builder(info);
  // Runs last, so the body can override what was set above, as NotAddable does with the factory.
  body(builder);
  return true;
}

}  // namespace kage

// The ## operator pastes its operands unexpanded, so the outer macro exists to let arguments that
// are macros expand first. KAGE_REGISTER pastes its type into identifiers, so that type must be a
// plain name without "::"; it is also the name stored in the registry.
#define KAGE_CONCAT_INNER(a, b) a##b
#define KAGE_CONCAT(a, b) KAGE_CONCAT_INNER(a, b)

// KAGE_REGISTER(Type, Base) { t.Field("speed", &Type::speed); }
// Base is the registered parent type (Behaviour for behaviours), or void.
#define KAGE_REGISTER(T, Base)                                            \
  static void KAGE_CONCAT(kage_register_, T)(::kage::TypeBuilder<T> & t); \
  [[maybe_unused]] static const bool KAGE_CONCAT(kage_registered_, T) =   \
      ::kage::DefineType<T, Base>(#T, &KAGE_CONCAT(kage_register_, T));   \
  static void KAGE_CONCAT(kage_register_, T)([[maybe_unused]] ::kage::TypeBuilder<T> & t)
