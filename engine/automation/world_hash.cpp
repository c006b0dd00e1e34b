/*
 * Folds the simulated state into one 64-bit number. HashWorld feeds a single Hasher with the time
 * and random state, then the objects of both scenes through HashObject, then the static fields of
 * registered types. Each value is mixed into the result of those before it, so the order of the
 * calls counts as much as the values. Adding, dropping or moving one changes the hashes, and
 * recordings made before then no longer match.
 */
#include "engine/automation/world_hash.h"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"

namespace kage {
namespace {

// FNV-1a, 64 bit: simple, and runs are deterministic, so no need for more.
class Hasher {
 public:
  void Bytes(const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t k = 0; k < size; ++k) {
      h_ ^= p[k];
      h_ *= 0x100000001b3ull;
    }
  }
  // Takes the bytes as they lie in memory, so machines of different byte order get different
  // hashes.
  void U64(uint64_t v) { Bytes(&v, sizeof v); }
  void Str(std::string_view s) {
    // The length goes first to keep neighbours apart: "ab" then "c" must not hash like "a" then
    // "bc".
    U64(s.size());
    Bytes(s.data(), s.size());
  }
  void Double(double d) {
    // -0 and 0 are the same state; every NaN is the same NaN.
    if (d == 0.0) d = 0.0;
    if (std::isnan(d)) d = std::numeric_limits<double>::quiet_NaN();
    // The exact bits count, with no tolerance: a difference in the last bit of a position already
    // gives another hash.
    U64(std::bit_cast<uint64_t>(d));
  }
  void Vec(const Vec3& v) {
    for (int k = 0; k < 3; ++k) Double(v[k]);
  }
  void Rot(const Quat& q) {
    Double(q.x);
    Double(q.y);
    Double(q.z);
    Double(q.w);
  }
  void Val(const Value& v) {
    // The kind keeps equal payloads apart: without it, false and the integer 0 would both add just
    // a zero word.
    U64(static_cast<uint64_t>(v.kind));
    switch (v.kind) {
      case Value::Kind::Null:
        break;
      case Value::Kind::Bool:
        U64(v.b);
        break;
      case Value::Kind::Int:
        U64(static_cast<uint64_t>(v.i));
        break;
      case Value::Kind::Float:
        Double(v.f);
        break;
      case Value::Kind::String:
        Str(v.s);
        break;
      case Value::Kind::Vector:
        U64(v.vec.size());
        for (float f : v.vec) Double(f);
        break;
      case Value::Kind::Object:
        Str(ReferencePath(v.object));
        break;
      case Value::Kind::List:
        U64(v.list.size());
        for (const Value& e : v.list) Val(e);
        break;
    }
  }
  uint64_t value() const { return h_; }

 private:
  // Handles differ between runs; what a reference points at does not.
  static std::string ReferencePath(const Object* o) {
    // A component on an object with path P and type name Light gives "P#Light"; two of the same
    // type on one object therefore look alike. A null reference passes both casts and gives "?".
    if (auto* go = dynamic_cast<const GameObject*>(o)) return go->Path();
    if (auto* c = dynamic_cast<const Component*>(o)) {
      const TypeInfo* t = c->Type();
      return (c->gameObject() ? c->gameObject()->Path() : std::string()) + "#" + (t ? t->name : "?");
    }
    return "?";
  }
  uint64_t h_ = 0xcbf29ce484222325ull;
};

void HashObject(Hasher& h, const GameObject& obj) {
  h.Str(obj.Path());
  h.Str(obj.tag);
  h.U64(static_cast<uint64_t>(obj.layer));
  h.U64(obj.activeSelf());
  const Transform* t = obj.transform();
  h.Vec(t->localPosition());
  h.Rot(t->localRotation());
  h.Vec(t->localScale());
  h.U64(obj.components().size());
  for (const auto& c : obj.components()) {
    const TypeInfo* type = c->Type();
    h.Str(type ? type->name : "?");
    // A component of an unregistered type still counts through the "?" and the component count,
    // but its fields can't be listed.
    if (!type) continue;
    for (const FieldInfo* f : type->AllFields()) {
      h.Str(f->name);
      h.Val(f->get(c.get()));
    }
  }
}

}  // namespace

uint64_t HashWorld(const SceneManager& scenes) {
  Hasher h;
  h.U64(static_cast<uint64_t>(Time::frameCount));
  h.Double(Time::timeScale);
  // Two seeds give two games even before the first draw shows in the objects.
  h.U64(Random::Seed());
  for (uint64_t word : Random::StateWords()) h.U64(word);
  for (const Scene* scene : {scenes.activeScene(), scenes.persistentScene()}) {
    // A missing scene adds nothing to the hash.
    if (!scene) continue;
    h.Str(scene->name());
    h.U64(scene->ObjectCount());
    scene->ForEach([&](GameObject& obj) {
      HashObject(h, obj);
      return true;
    });
  }
  // Registration order depends on link order; names do not.
  std::vector<const TypeInfo*> types = TypeRegistry::All();
  std::sort(types.begin(), types.end(), [](const TypeInfo* a, const TypeInfo* b) { return a->name < b->name; });
  for (const TypeInfo* type : types) {
    // Types without static fields are skipped, so registering another such type leaves this part
    // of the hash unchanged.
    if (type->staticFields.empty()) continue;
    h.Str(type->name);
    for (const FieldInfo& f : type->staticFields) {
      h.Str(f.name);
      // Static fields belong to no instance, hence the null object.
      h.Val(f.get(nullptr));
    }
  }
  return h.value();
}

uint64_t HashWorld(World& world) { return HashWorld(world.sceneManager()); }

// Padded with zeros to a fixed width, so 255 becomes "00000000000000ff"; ParseHex in the replayer
// reads up to these sixteen digits.
std::string HashToHex(uint64_t hash) { return fmt::format("{:016x}", hash); }

}  // namespace kage
