#pragma once
// Tweens: move from or to a coordinate, rotate by, scale to; with a delay, an
// easing (default exponential ease-out), game or real time and a completion
// handler. Positions are world coordinates; for an object laid out on a
// canvas they are screen pixels from the lower-left corner, and the tween
// moves the object's Transform local position (the offset on its layout).
// The UiSystem advances them in the frame's UI phase.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/value.h"
#include "engine/math/math.h"

namespace kage {

class GameObject;
class Object;
class TweenRunner;

enum class Ease : int32_t {
  Linear,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InSine,
  OutSine,
  InOutSine,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InBack,
  OutBack,
  InOutBack,
  InElastic,
  OutElastic,
  InOutElastic,
  InBounce,
  OutBounce,
  InOutBounce,
};

// "linear", "easeOutExpo", "easeInOutQuad", ... (also the curve names "exponentialOut", "quadraticInOut").
std::optional<Ease> ParseEase(std::string_view name);
// Progress 0..1 through the curve; 1 at t = 1 exactly.
float EvaluateEase(Ease ease, float t);

enum class TweenAxis : int32_t { X = 0, Y = 1, Z = 2 };

// A handle to a running tween, with setters that chain:
//   Tween::MoveFrom(panel, TweenAxis::Y, screenHeight, 2.0f).onComplete(this, "Shown");
class Tween {
 public:
  Tween() = default;
  explicit Tween(uint64_t id) : id_(id) {}

  // Jumps to value on one coordinate (the others stay) and moves back to where the object is.
  static Tween MoveFrom(GameObject* obj, TweenAxis axis, float value, float duration);
  static Tween MoveFrom(GameObject* obj, const Vec3& position, float duration);
  // Moves from where the object is when the delay ends.
  static Tween MoveTo(GameObject* obj, TweenAxis axis, float value, float duration);
  static Tween MoveTo(GameObject* obj, const Vec3& position, float duration);
  // Turns by the given Euler degrees about the object's own axes (local rotation).
  static Tween RotateBy(GameObject* obj, const Vec3& degrees, float duration);
  // Local scale.
  static Tween ScaleTo(GameObject* obj, const Vec3& scale, float duration);

  Tween& delay(float seconds);
  Tween& ease(Ease e);
  Tween& ease(std::string_view name);  // an unknown name keeps the default, with a warning
  Tween& ignoreTimeScale(bool on = true);
  // Called by name through the TypeRegistry on target (an object or a component).
  Tween& onComplete(Object* target, std::string method, std::vector<Value> args = {});
  Tween& onComplete(std::function<void()> f);

  uint64_t id() const { return id_; }
  bool running() const;
  void Cancel();

  static void CancelAll(GameObject* obj);
  static bool IsTweening(GameObject* obj);

 private:
  uint64_t id_ = 0;
};

}  // namespace kage
