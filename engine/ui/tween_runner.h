/*
 * Declares the store that owns tween records and steps them with scaled or real time. Callers
 * reach a record by id through Find and set its delay, easing and handlers, which Advance then
 * uses.
 */
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/ref.h"
#include "engine/math/math.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/tween.h"
#include "engine/ui/ui_handler.h"

namespace kage {

class GameObject;

// The running tweens of one UiSystem.
class TweenRunner {
 public:
  enum class Kind : uint8_t { MoveFrom, MoveTo, RotateBy, ScaleTo };
  struct Record {
    uint64_t id = 0;
    Ref<GameObject> target;
    Kind kind = Kind::MoveTo;
    int axis = -1;  // -1: all three
    // Coordinates, Euler degrees or scale, depending on kind.
    Vec3 value{0.0f};
    float duration = 0.0f;
    float delay = 0.0f;
    // Excludes time spent in the delay.
    float elapsed = 0.0f;
    Ease ease = Ease::OutExpo;
    bool realTime = false;
    bool begun = false;
    // Hides the record from Find and IsTweening until Advance erases it.
    bool done = false;
    bool ui = false;  // moves a canvas element's layout offset
    Vec3 from{0.0f}, to{0.0f};
    Vec3 localStart{0.0f};
    UiAffine screenToParent;  // window-pixel vectors to the parent's layout frame
    Quat rotationStart{1, 0, 0, 0};
    std::vector<UiHandler> complete;
    std::vector<std::function<void()>> completeFns;
  };

  uint64_t Add(GameObject* obj, Kind kind, int axis, const Vec3& value, float duration);
  Record* Find(uint64_t id);
  void Cancel(uint64_t id);
  void CancelAll(const GameObject* obj);
  bool IsTweening(const GameObject* obj) const;
  // Includes done records not yet erased.
  size_t Count() const { return records_.size(); }

  void Advance(float scaledDelta, float realDelta);

 private:
  void Begin(Record& r);
  void Apply(Record& r, float progress);
  std::vector<std::unique_ptr<Record>> records_;
  // Starts at 1 because id 0 marks an empty handle.
  uint64_t nextId_ = 1;
};

}  // namespace kage
