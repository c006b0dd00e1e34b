/*
 * Gives callers light handles to tweens and evaluates their easing curves. The factories add a
 * record to the current UiSystem's TweenRunner and keep only its id. Setters look that record up
 * again on each call, so they do nothing once the tween is done or if none was created. What they
 * store takes effect when the runner advances, which also calls EvaluateEase.
 */
#include "engine/ui/tween.h"

#include <tweeny/easing.h>

#include <algorithm>
#include <cctype>

#include "engine/core/log.h"
#include "engine/ui/tween_runner.h"
#include "engine/ui/ui_system.h"

namespace kage {

namespace {
struct EaseName {
  Ease ease;
  const char* name;
  const char* curve;
};
// ParseEase scans this table, so row order is free. A new Ease needs a row here to be found by
// name and a case in EvaluateEase, which otherwise treats it as linear.
constexpr EaseName kEases[] = {
    {Ease::Linear, "linear", "linear"},
    {Ease::InQuad, "easeInQuad", "quadraticIn"},
    {Ease::OutQuad, "easeOutQuad", "quadraticOut"},
    {Ease::InOutQuad, "easeInOutQuad", "quadraticInOut"},
    {Ease::InCubic, "easeInCubic", "cubicIn"},
    {Ease::OutCubic, "easeOutCubic", "cubicOut"},
    {Ease::InOutCubic, "easeInOutCubic", "cubicInOut"},
    {Ease::InQuart, "easeInQuart", "quarticIn"},
    {Ease::OutQuart, "easeOutQuart", "quarticOut"},
    {Ease::InOutQuart, "easeInOutQuart", "quarticInOut"},
    {Ease::InQuint, "easeInQuint", "quinticIn"},
    {Ease::OutQuint, "easeOutQuint", "quinticOut"},
    {Ease::InOutQuint, "easeInOutQuint", "quinticInOut"},
    {Ease::InSine, "easeInSine", "sinusoidalIn"},
    {Ease::OutSine, "easeOutSine", "sinusoidalOut"},
    {Ease::InOutSine, "easeInOutSine", "sinusoidalInOut"},
    {Ease::InExpo, "easeInExpo", "exponentialIn"},
    {Ease::OutExpo, "easeOutExpo", "exponentialOut"},
    {Ease::InOutExpo, "easeInOutExpo", "exponentialInOut"},
    {Ease::InCirc, "easeInCirc", "circularIn"},
    {Ease::OutCirc, "easeOutCirc", "circularOut"},
    {Ease::InOutCirc, "easeInOutCirc", "circularInOut"},
    {Ease::InBack, "easeInBack", "backIn"},
    {Ease::OutBack, "easeOutBack", "backOut"},
    {Ease::InOutBack, "easeInOutBack", "backInOut"},
    {Ease::InElastic, "easeInElastic", "elasticIn"},
    {Ease::OutElastic, "easeOutElastic", "elasticOut"},
    {Ease::InOutElastic, "easeInOutElastic", "elasticInOut"},
    {Ease::InBounce, "easeInBounce", "bounceIn"},
    {Ease::OutBounce, "easeOutBounce", "bounceOut"},
    {Ease::InOutBounce, "easeInOutBounce", "bounceInOut"},
};

// Ignores case. Sizes are compared first so that bb[k] stays in range, and the casts keep bytes
// above 127 from reaching tolower as negative values, which is undefined.
bool SameName(std::string_view a, const char* b) {
  const std::string_view bb(b);
  if (a.size() != bb.size()) return false;
  for (size_t k = 0; k < a.size(); ++k)
    if (std::tolower(static_cast<unsigned char>(a[k])) != std::tolower(static_cast<unsigned char>(bb[k]))) return false;
  return true;
}

TweenRunner* Runner() {
  UiSystem* ui = UiSystem::Current();
  return ui ? &ui->tweens() : nullptr;
}

// With no UiSystem or no object the result is an empty handle with id 0, which Rec resolves to
// null, so chained setters become no-ops.
Tween Make(GameObject* obj, TweenRunner::Kind kind, int axis, const Vec3& value, float duration) {
  TweenRunner* r = Runner();
  if (!r || !obj) return {};
  return Tween(r->Add(obj, kind, axis, value, duration));
}

// The pointer is for immediate use: Advance erases records once they are done.
TweenRunner::Record* Rec(uint64_t id) {
  TweenRunner* r = Runner();
  return r && id ? r->Find(id) : nullptr;
}
}  // namespace

// Both "easeOutExpo" and "exponentialOut" give Ease::OutExpo, in any letter case.
std::optional<Ease> ParseEase(std::string_view name) {
  for (const EaseName& e : kEases)
    if (SameName(name, e.name) || SameName(name, e.curve)) return e.ease;
  return std::nullopt;
}

// t is clamped, but the result may leave 0..1 on the way for back and elastic curves. InQuad at
// 0.5 gives 0.25, OutQuad 0.75.
float EvaluateEase(Ease ease, float t) {
  using E = tweeny::easing;
  t = std::clamp(t, 0.0f, 1.0f);
  // Exponential curves stop just short of 1, so the end is returned outright; Apply compares
  // progress with 1.0f exactly to land on the target.
  if (t >= 1.0f) return 1.0f;
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InQuad:
      return E::quadraticIn.run(t, 0.0f, 1.0f);
    case Ease::OutQuad:
      return E::quadraticOut.run(t, 0.0f, 1.0f);
    case Ease::InOutQuad:
      return E::quadraticInOut.run(t, 0.0f, 1.0f);
    case Ease::InCubic:
      return E::cubicIn.run(t, 0.0f, 1.0f);
    case Ease::OutCubic:
      return E::cubicOut.run(t, 0.0f, 1.0f);
    case Ease::InOutCubic:
      return E::cubicInOut.run(t, 0.0f, 1.0f);
    case Ease::InQuart:
      return E::quarticIn.run(t, 0.0f, 1.0f);
    case Ease::OutQuart:
      return E::quarticOut.run(t, 0.0f, 1.0f);
    case Ease::InOutQuart:
      return E::quarticInOut.run(t, 0.0f, 1.0f);
    case Ease::InQuint:
      return E::quinticIn.run(t, 0.0f, 1.0f);
    case Ease::OutQuint:
      return E::quinticOut.run(t, 0.0f, 1.0f);
    case Ease::InOutQuint:
      return E::quinticInOut.run(t, 0.0f, 1.0f);
    case Ease::InSine:
      return E::sinusoidalIn.run(t, 0.0f, 1.0f);
    case Ease::OutSine:
      return E::sinusoidalOut.run(t, 0.0f, 1.0f);
    case Ease::InOutSine:
      return E::sinusoidalInOut.run(t, 0.0f, 1.0f);
    case Ease::InExpo:
      // The formula 2^(10(t - 1)) is about 0.001 at t = 0, so zero is returned directly to start
      // without a jump.
      return t <= 0.0f ? 0.0f : E::exponentialIn.run(t, 0.0f, 1.0f);
    case Ease::OutExpo:
      return E::exponentialOut.run(t, 0.0f, 1.0f);
    case Ease::InOutExpo:
      return t <= 0.0f ? 0.0f : E::exponentialInOut.run(t, 0.0f, 1.0f);
    case Ease::InCirc:
      return E::circularIn.run(t, 0.0f, 1.0f);
    case Ease::OutCirc:
      return E::circularOut.run(t, 0.0f, 1.0f);
    case Ease::InOutCirc:
      return E::circularInOut.run(t, 0.0f, 1.0f);
    case Ease::InBack:
      return E::backIn.run(t, 0.0f, 1.0f);
    case Ease::OutBack:
      return E::backOut.run(t, 0.0f, 1.0f);
    case Ease::InOutBack:
      return E::backInOut.run(t, 0.0f, 1.0f);
    case Ease::InElastic:
      return E::elasticIn.run(t, 0.0f, 1.0f);
    case Ease::OutElastic:
      return E::elasticOut.run(t, 0.0f, 1.0f);
    case Ease::InOutElastic:
      return E::elasticInOut.run(t, 0.0f, 1.0f);
    case Ease::InBounce:
      return E::bounceIn.run(t, 0.0f, 1.0f);
    case Ease::OutBounce:
      return E::bounceOut.run(t, 0.0f, 1.0f);
    case Ease::InOutBounce:
      return E::bounceInOut.run(t, 0.0f, 1.0f);
  }
  return t;
}

using Kind = TweenRunner::Kind;

// Vec3(value) fills all three coordinates, but Begin reads only the one chosen by axis.
Tween Tween::MoveFrom(GameObject* obj, TweenAxis axis, float value, float duration) {
  return Make(obj, Kind::MoveFrom, static_cast<int>(axis), Vec3(value), duration);
}
// Axis -1 makes Begin take the whole vector, except that z keeps its current value on a canvas.
Tween Tween::MoveFrom(GameObject* obj, const Vec3& position, float duration) {
  return Make(obj, Kind::MoveFrom, -1, position, duration);
}
Tween Tween::MoveTo(GameObject* obj, TweenAxis axis, float value, float duration) {
  return Make(obj, Kind::MoveTo, static_cast<int>(axis), Vec3(value), duration);
}
Tween Tween::MoveTo(GameObject* obj, const Vec3& position, float duration) {
  return Make(obj, Kind::MoveTo, -1, position, duration);
}
Tween Tween::RotateBy(GameObject* obj, const Vec3& degrees, float duration) {
  return Make(obj, Kind::RotateBy, -1, degrees, duration);
}
Tween Tween::ScaleTo(GameObject* obj, const Vec3& scale, float duration) {
  return Make(obj, Kind::ScaleTo, -1, scale, duration);
}

// The object of a MoveFrom already stands at its start and waits there. Set mid-run, a delay holds
// the tween in place and elapsed time resumes after it.
Tween& Tween::delay(float seconds) {
  if (auto* r = Rec(id_)) r->delay = std::max(seconds, 0.0f);
  return *this;
}

Tween& Tween::ease(Ease e) {
  if (auto* r = Rec(id_)) r->ease = e;
  return *this;
}

Tween& Tween::ease(std::string_view name) {
  if (auto e = ParseEase(name)) return ease(*e);
  Log::Warning("ui: unknown easing \"{}\"", name);
  return *this;
}

// Applies to the delay as well as the movement.
Tween& Tween::ignoreTimeScale(bool on) {
  if (auto* r = Rec(id_)) r->realTime = on;
  return *this;
}

// Handlers accumulate and run in the order added, these before the std::function ones. A cancelled
// or replaced tween drops them uncalled.
Tween& Tween::onComplete(Object* target, std::string method, std::vector<Value> args) {
  if (auto* r = Rec(id_)) {
    UiHandler h;
    h.target.Reset(target);
    h.method = std::move(method);
    h.args = std::move(args);
    r->complete.push_back(std::move(h));
  }
  return *this;
}

Tween& Tween::onComplete(std::function<void()> f) {
  if (auto* r = Rec(id_)) r->completeFns.push_back(std::move(f));
  return *this;
}

// True while a delay is still running, and already false inside the tween's own completion
// handlers.
bool Tween::running() const { return Rec(id_) != nullptr; }

// Leaves the object where the last step put it. Id 0 matches no record, since ids start at 1.
void Tween::Cancel() {
  if (TweenRunner* r = Runner()) r->Cancel(id_);
}

void Tween::CancelAll(GameObject* obj) {
  if (TweenRunner* r = Runner()) r->CancelAll(obj);
}

bool Tween::IsTweening(GameObject* obj) {
  TweenRunner* r = Runner();
  return r && r->IsTweening(obj);
}

}  // namespace kage
