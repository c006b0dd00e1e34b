#pragma once
// Routines: C++20 coroutines owned by a behaviour's object. They resume in
// frame phase 4 once their wait is over and die, never resumed again, when the
// object is deactivated or destroyed or the behaviour stops them.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

#include "engine/core/routine_pool.h"

namespace kage {

// A wait is a plain value, so one can be kept and reused.
struct WaitForSeconds {
  float seconds = 0.0f;
};
struct WaitForSecondsRealtime {
  float seconds = 0.0f;
};
struct NextFrame {};
struct WaitUntil {
  std::function<bool()> predicate;
};

class Routine {
 public:
  enum class WaitKind : uint8_t { None, GameTime, RealTime, Frame, Predicate, Child };

  struct promise_type {
    WaitKind wait = WaitKind::None;
    double until = 0.0;
    int64_t suspendedFrame = -1;
    std::function<bool()> predicate;
    promise_type* child = nullptr;
    bool done = false;

    // Frames are pooled: see routine_pool.h.
    static void* operator new(std::size_t size) { return routine_pool::Allocate(size); }
    static void operator delete(void* frame, std::size_t size) noexcept { routine_pool::Free(frame, size); }

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept {
      done = true;
      return {};
    }
    void return_void() {}
    void unhandled_exception();

    std::suspend_always await_transform(WaitForSeconds w);
    std::suspend_always await_transform(WaitForSecondsRealtime w);
    std::suspend_always await_transform(NextFrame);
    std::suspend_always await_transform(WaitUntil w);
    // Waiting on another routine starts it at once; the caller goes on when it ends.
    auto await_transform(Routine&& r) {
      struct ChildAwaiter {
        Routine routine;
        promise_type* parent;
        bool await_ready() const noexcept { return false; }
        bool await_suspend(std::coroutine_handle<>) {
          routine.Resume();
          if (routine.Done()) return false;
          parent->wait = WaitKind::Child;
          parent->child = &routine.handle_.promise();
          return true;
        }
        void await_resume() const noexcept {}
      };
      return ChildAwaiter{std::move(r), this};
    }
  };

  Routine() = default;
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Destroy(); }

  bool Valid() const { return static_cast<bool>(handle_); }
  bool Done() const { return !handle_ || handle_.promise().done; }
  // Runs until the next wait.
  void Resume();
  // Resumes the innermost wait that is over; true once the routine has ended.
  // Once *stopped is set (a child may stop its own caller) nothing more is resumed.
  bool Tick(int64_t frame, double gameTime, double realTime, const bool* stopped = nullptr);

 private:
  explicit Routine(std::coroutine_handle<promise_type> h) : handle_(h) {}
  void Destroy() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  std::coroutine_handle<promise_type> handle_;
};

}  // namespace kage
