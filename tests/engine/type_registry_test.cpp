/*
 * Checks reading, writing and calling component members by name through TypeRegistry, with Value
 * as the common carrier. RegistryGadget registers fields of many kinds plus a property, a
 * read-only value, methods and a static. One table of writes must succeed and read back as listed,
 * and another must be refused without changing anything. The remaining tests cover object
 * references, method calls and the type description itself. Same decides equality throughout,
 * including the kind of the value.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/type_registry.h"
#include "fixtures/test_world.h"

namespace kage {

// The numbers have gaps, so a value that travels as an index instead of the enum's integer would
// not match: Run is 5, not 2.
enum class RegistryStance : uint8_t { Idle = 0, Crouch = 2, Run = 5 };

// Has no members because it only needs to be a distinct component type that a Ref can look for on
// an object.
class RegistryTarget : public Behaviour {};
KAGE_REGISTER(RegistryTarget, Behaviour) {}

class RegistryGadget : public Behaviour {
 public:
  float speed = 1.5f;
  int count = 3;
  bool armed = false;
  std::string label = "kunai";
  Vec3 offset{0.0f};
  Quat facing{1, 0, 0, 0};
  RegistryStance stance = RegistryStance::Idle;
  Ref<RegistryTarget> target;
  Ref<GameObject> home;
  std::vector<int> combo;
  // Shared by all instances and alive for the whole process, so a test that changes it has to put
  // it back.
  static inline int sharedCount = 0;

  int level() const { return level_; }
  // The clamp makes the setter visible from outside: writing 42 through the property reads back as
  // 10, which a direct write to level_ would not give.
  void SetLevel(int v) { level_ = std::clamp(v, 0, 10); }
  int twiceCount() const { return count * 2; }
  float Add(float a, int b) { return a + static_cast<float>(b); }
  void Arm() { armed = true; }
  std::string Describe(const std::string& prefix) const { return prefix + label; }

 private:
  int level_ = 1;
};
// The base named here is what makes inherited fields such as enabled reachable by name. Order is
// read back later as the execution order of the type and of its instances.
KAGE_REGISTER(RegistryGadget, Behaviour) {
  t.Order(7)
      .Field("speed", &RegistryGadget::speed)
      .Field("count", &RegistryGadget::count)
      .Field("armed", &RegistryGadget::armed)
      .Field("label", &RegistryGadget::label)
      .Field("offset", &RegistryGadget::offset)
      .Field("facing", &RegistryGadget::facing)
      .Field("stance", &RegistryGadget::stance)
      .Field("target", &RegistryGadget::target)
      .Field("home", &RegistryGadget::home)
      .Field("combo", &RegistryGadget::combo)
      .Property("level", &RegistryGadget::level, &RegistryGadget::SetLevel)
      .ReadOnly("twiceCount", &RegistryGadget::twiceCount)
      .Method("add", &RegistryGadget::Add)
      .Method("arm", &RegistryGadget::Arm)
      .Method("describe", &RegistryGadget::Describe)
      .Static("sharedCount", &RegistryGadget::sharedCount);
}

namespace {

// Deliberately has no KAGE_REGISTER, so lookups by name on it must fail even for members it
// inherits.
class Unregistered : public Behaviour {};

// Values compare by kind and content; floats loosely.
bool Same(const Value& a, const Value& b) {
  // Checked first, so Int(4) and Float(4.0) differ. This lets the tables pin the kind a field
  // reads back as, not just its number.
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case Value::Kind::Null:
      return true;
    case Value::Kind::Bool:
      return a.b == b.b;
    case Value::Kind::Int:
      return a.i == b.i;
    case Value::Kind::Float:
      return std::fabs(a.f - b.f) < 1e-4;
    case Value::Kind::String:
      return a.s == b.s;
    case Value::Kind::Object:
      return a.object == b.object;
    case Value::Kind::Vector:
      // The size comparison must come first: this form of std::equal walks b for as many elements
      // as a has and would read past the end of a shorter b.
      return a.vec.size() == b.vec.size() && std::equal(a.vec.begin(), a.vec.end(), b.vec.begin(),
                                                        [](float x, float y) { return std::fabs(x - y) < 1e-3f; });
    case Value::Kind::List:
      // Passing Same itself compares nested lists element by element, with the same rules at each
      // level.
      return a.list.size() == b.list.size() && std::equal(a.list.begin(), a.list.end(), b.list.begin(), Same);
  }
  return false;
}

std::vector<Value> Ints(std::initializer_list<int64_t> v) {
  std::vector<Value> out;
  for (int64_t i : v) out.push_back(Value::Int(i));
  return out;
}

// A reference value; the test points it at an object without the field's component.
Value SomeObject() {
  Value v;
  v.kind = Value::Kind::Object;
  return v;
}

struct SetCase {
  const char* field;
  Value in;
  Value out;  // what reading the field gives back
  friend void PrintTo(const SetCase& c, std::ostream* os) { *os << c.field << " <- " << Value::KindName(c.in.kind); }
};

class FieldTest : public testing::TestWithParam<SetCase> {};

TEST_P(FieldTest, WritesAndReadsBack) {
  const SetCase& c = GetParam();
  test::TestWorld tw;
  auto* g = tw.Create("G")->AddComponent<RegistryGadget>();
  std::string err;
  ASSERT_TRUE(TypeRegistry::SetField(*g, c.field, c.in, err)) << err;
  Value v;
  ASSERT_TRUE(TypeRegistry::GetField(*g, c.field, v, err)) << err;
  EXPECT_TRUE(Same(v, c.out)) << "read back a " << Value::KindName(v.kind);
}

// Where in and out differ, a conversion is expected. An Int widens to a float, a Float without a
// fraction becomes an int, and a list of three numbers becomes a vector. facing accepts three
// angles in degrees or a quaternion with w last, and reads back as angles: 0.7071 is the sine and
// cosine of 45, half of the 90 degree turn.
INSTANTIATE_TEST_SUITE_P(Kinds, FieldTest,
                         testing::Values(SetCase{"speed", Value::Float(2.5), Value::Float(2.5)},
                                         SetCase{"speed", Value::Int(3), Value::Float(3.0)},
                                         SetCase{"count", Value::Int(-7), Value::Int(-7)},
                                         SetCase{"count", Value::Float(4.0), Value::Int(4)},
                                         SetCase{"armed", Value::Bool(true), Value::Bool(true)},
                                         SetCase{"label", Value::String("shuriken"), Value::String("shuriken")},
                                         SetCase{"offset", Value::Vector({1, 2, 3}), Value::Vector({1, 2, 3})},
                                         SetCase{"offset", Value::List(Ints({4, 5, 6})), Value::Vector({4, 5, 6})},
                                         SetCase{"facing", Value::Vector({0, 90, 0}), Value::Vector({0, 90, 0})},
                                         SetCase{"facing", Value::Vector({0, 0.70710678f, 0, 0.70710678f}),
                                                 Value::Vector({0, 90, 0})},
                                         SetCase{"stance", Value::Int(5), Value::Int(5)},
                                         SetCase{"combo", Value::List(Ints({1, 2, 3})), Value::List(Ints({1, 2, 3}))},
                                         SetCase{"combo", Value::List({}), Value::List({})},
                                         SetCase{"level", Value::Int(42), Value::Int(10)},  // through the setter
                                         SetCase{"enabled", Value::Bool(false), Value::Bool(false)},  // the base type's
                                         SetCase{"target", Value::Null(), Value::Null()}));

struct BadCase {
  const char* field;
  Value in;
  friend void PrintTo(const BadCase& c, std::ostream* os) { *os << c.field << " <- " << Value::KindName(c.in.kind); }
};

class BadFieldTest : public testing::TestWithParam<BadCase> {};

TEST_P(BadFieldTest, RefusesWithAnErrorAndKeepsTheValue) {
  const BadCase& c = GetParam();
  test::TestWorld tw;
  GameObject* go = tw.Create("G");
  auto* g = go->AddComponent<RegistryGadget>();
  std::string err;
  Value before, after;
  // False for a name that does not exist, in which case there is no old value to compare. A
  // read-only member can still be read, so it counts as known.
  bool known = TypeRegistry::GetField(*g, c.field, before, err);
  // The read above may have failed and left a message, which would satisfy the check for an error
  // from SetField.
  err.clear();
  Value in = c.in;
  // The table is built before any test body runs, so no object exists yet and the pointer is
  // filled in here, on a copy of the parameter.
  if (in.kind == Value::Kind::Object) in.object = go;  // an object without a RegistryTarget
  EXPECT_FALSE(TypeRegistry::SetField(*g, c.field, in, err));
  EXPECT_FALSE(err.empty());
  if (known) {
    ASSERT_TRUE(TypeRegistry::GetField(*g, c.field, after, err));
    EXPECT_TRUE(Same(before, after));
  }
}

// Near misses rather than wild input: 1.5 has a fraction, "3" is not parsed into a number, a Bool
// is not a float, and NaN is refused though its kind fits. The lists for offset and combo start
// with a good element and fail later, so they also show that nothing is written until the whole
// list has converted.
INSTANTIATE_TEST_SUITE_P(
    Kinds, BadFieldTest,
    testing::Values(BadCase{"speed", Value::String("fast")}, BadCase{"speed", Value::Bool(true)},
                    BadCase{"count", Value::Float(1.5)}, BadCase{"count", Value::String("3")},
                    BadCase{"armed", Value::String("yes")}, BadCase{"label", Value::Int(3)},
                    BadCase{"offset", Value::Vector({1, 2})}, BadCase{"offset", Value::Float(1)},
                    BadCase{"offset", Value::List({Value::Int(1), Value::String("y"), Value::Int(3)})},
                    BadCase{"facing", Value::Vector({1, 2})}, BadCase{"stance", Value::String("Run")},
                    BadCase{"combo", Value::List({Value::Int(1), Value::Float(0.5)})}, BadCase{"combo", Value::Int(1)},
                    BadCase{"target", SomeObject()}, BadCase{"target", Value::String("Target")},
                    BadCase{"twiceCount", Value::Int(1)}, BadCase{"speed", Value::Float(std::nan(""))},
                    BadCase{"nosuchfield", Value::Int(1)}));

TEST(TypeRegistryTest, RefFieldsTakeAnObjectAndFindTheComponentOnIt) {
  test::TestWorld tw;
  auto* g = tw.Create("G")->AddComponent<RegistryGadget>();
  GameObject* targetObj = tw.Create("Target");
  auto* target = targetObj->AddComponent<RegistryTarget>();
  std::string err;

  ASSERT_TRUE(TypeRegistry::SetField(*g, "target", Value::ObjectRef(targetObj), err)) << err;
  EXPECT_EQ(g->target.Get(), target);
  // The conversion works the other way too: a component given to a GameObject reference yields the
  // object it sits on.
  ASSERT_TRUE(TypeRegistry::SetField(*g, "home", Value::ObjectRef(target), err)) << err;
  EXPECT_EQ(g->home.Get(), targetObj);

  Value v;
  ASSERT_TRUE(TypeRegistry::GetField(*g, "target", v, err));
  // Reads back as the component that was found, not as the object that was written.
  EXPECT_TRUE(Same(v, Value::ObjectRef(target)));

  Destroy(targetObj);
  // Destroy alone is not relied on to take effect at once; the checks run after a full frame.
  tw.Step(1);
  ASSERT_TRUE(TypeRegistry::GetField(*g, "target", v, err));
  // A reference to something destroyed reads as Null, and the read itself still succeeds.
  EXPECT_EQ(v.kind, Value::Kind::Null);
  EXPECT_FALSE(g->home);
}

TEST(TypeRegistryTest, CallsMethodsWithConvertedArguments) {
  test::TestWorld tw;
  auto* g = tw.Create("G")->AddComponent<RegistryGadget>();
  std::string err;
  Value result;

  ASSERT_TRUE(TypeRegistry::Call(*g, "add", {Value::Float(1.5), Value::Int(2)}, result, err)) << err;
  EXPECT_TRUE(Same(result, Value::Float(3.5)));
  // The kinds are swapped compared with the parameters: Int(1) widens to the float, and Float(2.0)
  // is accepted for the int because it is whole.
  ASSERT_TRUE(TypeRegistry::Call(*g, "add", {Value::Int(1), Value::Float(2.0)}, result, err)) << err;
  EXPECT_TRUE(Same(result, Value::Float(3.0)));
  ASSERT_TRUE(TypeRegistry::Call(*g, "describe", {Value::String("a ")}, result, err)) << err;
  EXPECT_TRUE(Same(result, Value::String("a kunai")));
  ASSERT_TRUE(TypeRegistry::Call(*g, "arm", {}, result, err)) << err;
  EXPECT_TRUE(g->armed);
  // A void method gives Null. result still held the string from the previous call, so Call has to
  // overwrite it.
  EXPECT_EQ(result.kind, Value::Kind::Null);

  struct Bad {
    const char* method;
    std::vector<Value> args;
  };
  // Covers too few arguments, a fraction for an int, a string for a number, too many arguments and
  // an unknown name.
  for (const Bad& b : {Bad{"add", {Value::Float(1)}}, Bad{"add", {Value::Float(1), Value::Float(2.5)}},
                       Bad{"add", {Value::String("1"), Value::Int(2)}}, Bad{"arm", {Value::Int(1)}}, Bad{"fire", {}}}) {
    // Cleared each time, so the check below sees only the message of this call.
    err.clear();
    EXPECT_FALSE(TypeRegistry::Call(*g, b.method, b.args, result, err)) << b.method;
    EXPECT_FALSE(err.empty()) << b.method;
  }
}

TEST(TypeRegistryTest, DescribesRegisteredTypes) {
  const TypeInfo* t = TypeRegistry::Find("RegistryGadget");
  ASSERT_NE(t, nullptr);
  // Lookup by name and by C++ type must lead to the same TypeInfo, since the test compares
  // pointers and not contents.
  EXPECT_EQ(t, TypeRegistry::Find(typeid(RegistryGadget)));
  EXPECT_TRUE(t->IsA("Behaviour"));
  EXPECT_FALSE(t->IsA("RegistryTarget"));
  EXPECT_EQ(t->executionOrder, 7);
  std::vector<const FieldInfo*> fields = t->AllFields();
  ASSERT_FALSE(fields.empty());
  EXPECT_EQ(fields.front()->name, "enabled");  // base fields first
  EXPECT_TRUE(t->FindField("twiceCount")->readOnly);
  EXPECT_EQ(t->FindMethod("add")->arity, 2u);

  test::TestWorld tw;
  GameObject* go = tw.Create("Made");
  // The factory makes a component without knowing its concrete type here; Attach then puts it on
  // the object. The cast below confirms which class was built.
  Component* made = go->Attach(t->factory());
  EXPECT_NE(dynamic_cast<RegistryGadget*>(made), nullptr);
  EXPECT_EQ(made->Type(), t);
  EXPECT_EQ(static_cast<Behaviour*>(made)->executionOrder(), 7);

  const FieldInfo* shared = t->FindStaticField("sharedCount");
  ASSERT_NE(shared, nullptr);
  std::string err;
  // A static belongs to no instance, so its accessors are called with null in place of a
  // component.
  ASSERT_TRUE(shared->set(nullptr, Value::Int(12), err)) << err;
  EXPECT_EQ(RegistryGadget::sharedCount, 12);
  EXPECT_TRUE(Same(shared->get(nullptr), Value::Int(12)));
  // Restores the initial value, because the static would otherwise keep 12 for whatever runs next
  // in this process.
  RegistryGadget::sharedCount = 0;

  auto* plain = go->AddComponent<Unregistered>();
  Value v;
  EXPECT_FALSE(TypeRegistry::GetField(*plain, "enabled", v, err));
  EXPECT_FALSE(err.empty());
}

}  // namespace
}  // namespace kage
