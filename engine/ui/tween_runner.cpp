/*
 * Keeps the tween records and moves their objects each frame. Add stores a record, Begin captures
 * the starting state, and Apply writes the pose for a given progress; Advance drives these,
 * spending the delay first, and then runs the completion handlers. Ending a tween only sets done,
 * and Advance erases such records after its loop, so indexes and Record pointers stay valid while
 * it runs.
 */
#include "engine/ui/tween_runner.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"

namespace kage {

namespace {
bool OnCanvas(GameObject* obj) { return obj->GetComponent<RectTransform>() && obj->GetComponentInParent<Canvas>(); }

// Both moves write the position, so either replaces the other; rotation and scale run alongside
// them.
bool SameChannel(TweenRunner::Kind a, TweenRunner::Kind b) {
  using K = TweenRunner::Kind;
  const bool moveA = a == K::MoveFrom || a == K::MoveTo, moveB = b == K::MoveFrom || b == K::MoveTo;
  return moveA ? moveB : a == b;
}
}  // namespace

uint64_t TweenRunner::Add(GameObject* obj, Kind kind, int axis, const Vec3& value, float duration) {
  // A new tween takes over the same channel of an object: a panel shown again restarts its slide.
  for (auto& r : records_)
    if (r->target.Get() == obj && SameChannel(r->kind, kind)) r->done = true;
  auto r = std::make_unique<Record>();
  r->id = nextId_++;
  r->target.Reset(obj);
  r->kind = kind;
  r->axis = axis;
  r->value = value;
  r->duration = std::max(duration, 0.0f);
  // The Record lives on the heap, so this reference survives the move into the vector and its
  // growth.
  Record& rec = *r;
  records_.push_back(std::move(r));
  // A move-from jumps to its start at once, so a delayed one never shows its end first.
  if (kind == Kind::MoveFrom) {
    Begin(rec);
    Apply(rec, 0.0f);
  }
  return rec.id;
}

TweenRunner::Record* TweenRunner::Find(uint64_t id) {
  for (auto& r : records_)
    if (r->id == id && !r->done) return r.get();
  return nullptr;
}

void TweenRunner::Cancel(uint64_t id) {
  if (Record* r = Find(id)) r->done = true;
}

void TweenRunner::CancelAll(const GameObject* obj) {
  for (auto& r : records_)
    if (r->target.Get() == obj) r->done = true;
}

bool TweenRunner::IsTweening(const GameObject* obj) const {
  return std::any_of(records_.begin(), records_.end(),
                     [&](const auto& r) { return !r->done && r->target.Get() == obj; });
}

void TweenRunner::Begin(Record& r) {
  r.begun = true;
  GameObject* obj = r.target.Get();
  Transform* t = obj->transform();
  switch (r.kind) {
    case Kind::MoveFrom:
    case Kind::MoveTo: {
      Vec3 current = t->position();
      r.ui = OnCanvas(obj);
      if (r.ui) {
        UiSystem* ui = UiSystem::Current();
        // The pivot and parent matrix read below come from the layout, so it is brought up to date
        // first.
        if (ui) ui->Layout();
        const RectTransform* rt = obj->GetComponent<RectTransform>();
        current = Vec3(rt->worldPivot(), 0.0f);
        r.localStart = t->localPosition();
        r.screenToParent = rt->parentToScreen().Inverse();
      }
      Vec3 other = current;
      // With axis 1 and value 600, an object at (100, 50, 0) gets other = (100, 600, 0).
      if (r.axis < 0)
        other = r.value;
      else
        other[r.axis] = r.value[r.axis];
      if (r.ui) other.z = current.z;
      r.from = r.kind == Kind::MoveFrom ? other : current;
      r.to = r.kind == Kind::MoveFrom ? current : other;
      break;
    }
    case Kind::RotateBy:
      r.rotationStart = t->localRotation();
      break;
    case Kind::ScaleTo:
      r.from = t->localScale();
      r.to = r.value;
      break;
  }
}

void TweenRunner::Apply(Record& r, float p) {
  GameObject* obj = r.target.Get();
  if (!obj) return;
  Transform* t = obj->transform();
  switch (r.kind) {
    case Kind::MoveFrom:
    case Kind::MoveTo: {
      // Progress 1 takes the target itself, free of rounding in the sum.
      const Vec3 w = p == 1.0f ? r.to : r.from + (r.to - r.from) * p;
      if (r.ui) {
        // Screen offset from the start, y up, to the parent's layout frame (window pixels are y down).
        const Vec3 start = r.kind == Kind::MoveFrom ? r.to : r.from;
        // A rise of 50 pixels gives d.y = -50.
        const Vec2 d = Vec2(w.x - start.x, -(w.y - start.y));
        const Vec2 local = r.screenToParent.ApplyVector(d);
        t->SetLocalPosition({r.localStart.x + local.x, r.localStart.y + local.y, r.localStart.z});
      } else {
        t->SetPosition(w);
      }
      break;
    }
    case Kind::RotateBy:
      // Scaling the angles rather than blending two rotations lets a 360 degree turn go all the
      // way round: p = 0.5 gives 180.
      t->SetLocalRotation(r.rotationStart * math::Euler(r.value * p));
      break;
    case Kind::ScaleTo:
      t->SetLocalScale(p == 1.0f ? r.to : r.from + (r.to - r.from) * p);
      break;
  }
}

void TweenRunner::Advance(float scaledDelta, float realDelta) {
  // Handlers may start tweens; those wait for the next frame.
  const size_t count = records_.size();
  std::vector<Record*> finished;
  for (size_t k = 0; k < count; ++k) {
    Record& r = *records_[k];
    if (r.done) continue;
    // A destroyed target ends the tween without calling its handlers.
    if (!r.target.Get()) {
      r.done = true;
      continue;
    }
    float step = r.realTime ? realDelta : scaledDelta;
    // Time left over from the delay goes into the movement: a delay of 0.3 with a step of 0.5
    // passes on 0.2.
    if (r.delay > 0.0f) {
      const float used = std::min(r.delay, step);
      r.delay -= used;
      step -= used;
      if (r.delay > 0.0f) continue;
    }
    if (!r.begun) Begin(r);
    r.elapsed += step;
    // A zero duration finishes on this step and avoids the division.
    const float t = r.duration > 0.0f ? std::min(r.elapsed / r.duration, 1.0f) : 1.0f;
    Apply(r, EvaluateEase(r.ease, t));
    if (t >= 1.0f) {
      r.done = true;
      finished.push_back(&r);
    }
  }
  // Completion handlers run after every tween of the frame has moved.
  std::vector<std::pair<std::vector<UiHandler>, std::vector<std::function<void()>>>> calls;
  // Handlers are moved out before the records are erased, because a handler may call Add or Cancel
  // and change records_ while the calls run.
  for (Record* r : finished) calls.emplace_back(std::move(r->complete), std::move(r->completeFns));
  std::erase_if(records_, [](const auto& r) { return r->done; });
  for (auto& [handlers, fns] : calls) {
    for (const UiHandler& h : handlers) h.Invoke();
    for (auto& f : fns) f();
  }
}

}  // namespace kage
