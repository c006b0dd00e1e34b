#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/world.h"

namespace kage {

class Animation;
class Animator;

// Advances every live Animator and Animation once per frame, in phase 5
// (after routines, before LateUpdate), in the order they were switched on.
class AnimationSystem : public EngineSystem {
 public:
  static constexpr int kOrder = 30;

  AnimationSystem();
  ~AnimationSystem() override;
  AnimationSystem(const AnimationSystem&) = delete;
  AnimationSystem& operator=(const AnimationSystem&) = delete;

  // The newest live system, or null.
  static AnimationSystem* Current();

  void Animate(float dt) override;

  size_t animatorCount() const;
  size_t animationCount() const;

  void Add(Animator& a);
  void Remove(Animator& a);
  void Add(Animation& a);
  void Remove(Animation& a);

 private:
  template <typename T>
  static void Compact(std::vector<T*>& list);
  std::vector<Animator*> animators_;
  std::vector<Animation*> animations_;
  bool dirty_ = false;
  AnimationSystem* previous_ = nullptr;
};

}  // namespace kage
