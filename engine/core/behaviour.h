#pragma once
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/routine.h"

namespace kage {

class Collider;
struct Collision;

// A component with an enabled flag and the engine's hooks. Engine components
// (colliders, sources, renderers) are behaviours too, with no per-frame hooks.
class Behaviour : public Component {
 public:
  enum Hooks : uint8_t {
    kHookFixedUpdate = 1,
    kHookUpdate = 2,
    kHookLateUpdate = 4,
    kHookNone = 0,
    kHookAll = 7,
  };

  ~Behaviour() override;
  Behaviour* AsBehaviour() final { return this; }

  bool IsEnabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const { return live_; }

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnCollisionEnter(const Collision&) {}
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerStay(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}
  virtual void OnAnimatorMove() {}
  virtual void OnAnimatorIK(int /*layer*/) {}

  // Runs the routine to its first wait now; it then belongs to this object.
  uint64_t StartCoroutine(Routine routine);
  void StopCoroutine(uint64_t id);
  void StopAllCoroutines();

  uint8_t hooks() const { return hooks_; }
  uint64_t sequence() const { return sequence_; }
  int executionOrder() const;

 protected:
  Behaviour();
  // Engine components opt out of per-frame hooks they do not use.
  void SetHooks(uint8_t hooks) { hooks_ = hooks; }

 private:
  friend class World;
  friend class GameObject;
  bool enabled_ = true;
  bool awakened_ = false;
  bool started_ = false;
  bool live_ = false;  // awake, enabled and in an active hierarchy: OnEnable has run
  bool destroyedHookRun_ = false;
  uint8_t hooks_ = kHookAll;
  uint64_t sequence_ = 0;
  int32_t listIndex_ = -1;
};

}  // namespace kage
