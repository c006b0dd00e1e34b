/*
 * Suspends and resumes coroutines according to what they wait for. The await_transform overloads
 * here record the wait and the current frame in the promise. Tick later follows the child links
 * down from the outer routine, resumes the innermost one if its wait is over, and works back up as
 * children end.
 */
#include "engine/core/routine.h"

#include "engine/core/log.h"
#include "engine/core/time.h"

namespace kage {

namespace {
void MarkSuspended(Routine::promise_type& p, Routine::WaitKind kind) {
  p.wait = kind;
  p.suspendedFrame = Time::frameCount;
}
}  // namespace

// An exception stays within its routine: it is logged and the routine counts as ended, so a
// routine waiting on it goes on as usual.
void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error("routine stopped by an exception: {}", e.what());
  } catch (...) {
    Log::Error("routine stopped by an unknown exception");
  }
  done = true;
}

std::suspend_always Routine::promise_type::await_transform(WaitForSeconds w) {
  MarkSuspended(*this, WaitKind::GameTime);
  // The deadline is fixed when the wait begins, so a kept WaitForSeconds counts afresh each time
  // it is awaited.
  until = Time::timeAsDouble + w.seconds;
  return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitForSecondsRealtime w) {
  MarkSuspended(*this, WaitKind::RealTime);
  until = Time::realtimeSinceStartup + w.seconds;
  return {};
}

std::suspend_always Routine::promise_type::await_transform(NextFrame) {
  MarkSuspended(*this, WaitKind::Frame);
  return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitUntil w) {
  MarkSuspended(*this, WaitKind::Predicate);
  predicate = std::move(w.predicate);
  return {};
}

void Routine::Resume() {
  // Resuming a coroutine at its final suspend point is undefined, hence the check of done.
  if (!handle_ || handle_.promise().done) return;
  auto& p = handle_.promise();
  p.wait = WaitKind::None;
  p.child = nullptr;
  handle_.resume();
}

namespace {

// Waits are given in float seconds: 0.1f is a little over 0.1, and must still mean six 60 Hz frames.
constexpr double kWaitSlack = 1e-6;

bool Ready(const Routine::promise_type& p, int64_t frame, double gameTime, double realTime) {
  // Nothing resumes in the frame it went to sleep in: a zero wait still means next frame.
  if (frame <= p.suspendedFrame) return false;
  switch (p.wait) {
    case Routine::WaitKind::None:
    case Routine::WaitKind::Frame: return true;
    case Routine::WaitKind::GameTime: return gameTime >= p.until - kWaitSlack;
    case Routine::WaitKind::RealTime: return realTime >= p.until - kWaitSlack;
    // An empty predicate counts as met, since calling it would throw.
    case Routine::WaitKind::Predicate: return !p.predicate || p.predicate();
    case Routine::WaitKind::Child: return false;
  }
  return false;
}

// Steps the chain rooted at p; true when p has ended.
bool Step(std::coroutine_handle<Routine::promise_type> h, int64_t frame, double gameTime, double realTime,
          const bool* stopped) {
  auto& p = h.promise();
  if (p.done) return true;
  if (p.wait == Routine::WaitKind::Child) {
    auto child = std::coroutine_handle<Routine::promise_type>::from_promise(*p.child);
    // When a child ends, its caller resumes in this same call, with no frame in between.
    if (!Step(child, frame, gameTime, realTime, stopped)) return false;
  } else if (!Ready(p, frame, gameTime, realTime)) {
    return false;
  }
  // The child or the predicate may just have set this, so it is read after they have run.
  if (stopped && *stopped) return false;
  p.wait = Routine::WaitKind::None;
  // Resuming destroys the awaiter that owns the child, so the pointer would dangle if it were
  // kept.
  p.child = nullptr;
  h.resume();
  // final_suspend suspends, so the promise still exists here after the body has ended.
  return p.done;
}

}  // namespace

bool Routine::Tick(int64_t frame, double gameTime, double realTime, const bool* stopped) {
  if (!handle_) return true;
  return Step(handle_, frame, gameTime, realTime, stopped);
}

}  // namespace kage
