#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kage {

class Object;
class Asset;

// The loosely typed value that scene data, the automation driver, animation
// events and button bindings hand to registered fields and methods.
struct Value {
  enum class Kind : uint8_t { Null, Bool, Int, Float, String, Vector, Object, List };

  Kind kind = Kind::Null;
  bool b = false;
  int64_t i = 0;
  double f = 0.0;
  std::string s;
  std::vector<float> vec;
  kage::Object* object = nullptr;  // valid for one call
  std::vector<Value> list;
  std::shared_ptr<Asset> asset;  // set beside s (the asset path) when a field hands out a loaded asset

  static Value Null() { return {}; }
  static Value Bool(bool v) {
    Value x;
    x.kind = Kind::Bool;
    x.b = v;
    return x;
  }
  static Value Int(int64_t v) {
    Value x;
    x.kind = Kind::Int;
    x.i = v;
    return x;
  }
  static Value Float(double v) {
    Value x;
    x.kind = Kind::Float;
    x.f = v;
    return x;
  }
  static Value String(std::string v) {
    Value x;
    x.kind = Kind::String;
    x.s = std::move(v);
    return x;
  }
  static Value Vector(std::vector<float> v) {
    Value x;
    x.kind = Kind::Vector;
    x.vec = std::move(v);
    return x;
  }
  static Value ObjectRef(kage::Object* o) {
    Value x;
    x.kind = o ? Kind::Object : Kind::Null;
    x.object = o;
    return x;
  }
  static Value List(std::vector<Value> v) {
    Value x;
    x.kind = Kind::List;
    x.list = std::move(v);
    return x;
  }

  bool IsNumber() const { return kind == Kind::Int || kind == Kind::Float; }
  double Number() const { return kind == Kind::Int ? static_cast<double>(i) : f; }
  static const char* KindName(Kind k);
};

}  // namespace kage
