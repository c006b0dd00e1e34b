/*
 * Keeps the lists of registered animators and animations and steps them each frame, animators
 * first. Each component stores its slot number, so removal needs no search: it leaves a null in
 * the list, and Animate closes the gaps once both passes are over. Components also point back to
 * the system, and the destructor clears those pointers so that none of them calls Remove on a dead
 * system.
 */
#include "engine/anim/animation_system.h"

#include <algorithm>

#include "engine/anim/animation.h"
#include "engine/anim/animator.h"
#include "engine/core/time.h"
#include "engine/platform/engine_modules.h"

namespace kage {
namespace {

AnimationSystem* gCurrent = nullptr;

const bool kRegistered = RegisterEngineModule(
    {"animation", AnimationSystem::kOrder, [](ModuleContext&) { return std::make_unique<AnimationSystem>(); }});

}  // namespace

// The newest system becomes current and remembers the one it replaced; only the current one hands
// the pointer back when destroyed.
AnimationSystem::AnimationSystem() : previous_(gCurrent) { gCurrent = this; }

AnimationSystem::~AnimationSystem() {
  for (Animator* a : animators_)
    if (a) a->system_ = nullptr, a->systemIndex_ = -1;
  for (Animation* a : animations_)
    if (a) a->system_ = nullptr, a->systemIndex_ = -1;
  if (gCurrent == this) gCurrent = previous_;
}

AnimationSystem* AnimationSystem::Current() { return gCurrent; }

void AnimationSystem::Add(Animator& a) {
  a.systemIndex_ = static_cast<int32_t>(animators_.size());
  animators_.push_back(&a);
}

void AnimationSystem::Remove(Animator& a) {
  if (a.systemIndex_ >= 0 && static_cast<size_t>(a.systemIndex_) < animators_.size() &&
      animators_[static_cast<size_t>(a.systemIndex_)] == &a) {
    // Erasing here would shift later slots under a running Animate loop and make their stored
    // indices wrong.
    animators_[static_cast<size_t>(a.systemIndex_)] = nullptr;
    dirty_ = true;
  }
  a.systemIndex_ = -1;
}

void AnimationSystem::Add(Animation& a) {
  a.systemIndex_ = static_cast<int32_t>(animations_.size());
  animations_.push_back(&a);
}

void AnimationSystem::Remove(Animation& a) {
  if (a.systemIndex_ >= 0 && static_cast<size_t>(a.systemIndex_) < animations_.size() &&
      animations_[static_cast<size_t>(a.systemIndex_)] == &a) {
    animations_[static_cast<size_t>(a.systemIndex_)] = nullptr;
    dirty_ = true;
  }
  a.systemIndex_ = -1;
}

template <typename T>
void AnimationSystem::Compact(std::vector<T*>& list) {
  // Keeps the relative order, so components still step in the order they were added.
  std::erase(list, nullptr);
  for (size_t i = 0; i < list.size(); ++i) list[i]->systemIndex_ = static_cast<int32_t>(i);
}

size_t AnimationSystem::animatorCount() const {
  return static_cast<size_t>(std::count_if(animators_.begin(), animators_.end(), [](auto* a) { return a != nullptr; }));
}

size_t AnimationSystem::animationCount() const {
  return static_cast<size_t>(
      std::count_if(animations_.begin(), animations_.end(), [](auto* a) { return a != nullptr; }));
}

void AnimationSystem::Animate(float dt) {
  // Index loops with the size fixed up front: handlers may switch components on or off.
  const size_t animators = animators_.size();
  for (size_t i = 0; i < animators; ++i) {
    // Read afresh each time: an earlier handler may have emptied this slot, or an addition may
    // have moved the vector's storage. Animators added during this loop get their first step next
    // frame.
    Animator* a = animators_[i];
    if (!a) continue;
    a->Step(a->updateMode == AnimatorUpdateMode::UnscaledTime ? Time::unscaledDeltaTime : dt);
  }
  const size_t animations = animations_.size();
  for (size_t i = 0; i < animations; ++i)
    if (Animation* a = animations_[i]) a->Advance(dt);
  if (dirty_) {
    Compact(animators_);
    Compact(animations_);
    dirty_ = false;
  }
}

}  // namespace kage
