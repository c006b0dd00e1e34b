#include "engine/core/behaviour.h"

#include <atomic>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"

namespace kage {
namespace {
std::atomic<uint64_t> gSequence{1};
}

Behaviour::Behaviour() : sequence_(gSequence.fetch_add(1)) {}

Behaviour::~Behaviour() {
  // Never-woken behaviours (templates, scenes still being built on the loader thread) own nothing in the world.
  if (!awakened_ && !live_) return;
  if (World* w = World::Current()) {
    if (live_) w->BehaviourDisabled(*this);
    w->StopRoutinesOf(this);
  }
}

int Behaviour::executionOrder() const {
  const TypeInfo* t = Type();
  return t ? t->executionOrder : 0;
}

void Behaviour::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  World* w = World::Current();
  GameObject* go = gameObject();
  if (!w || !go || !go->scene() || !go->scene()->running()) return;
  if (enabled) {
    if (!go->activeInHierarchy() || IsMarkedForDestroy()) return;
    if (!awakened_) {
      // Added to an active object before it woke: wake it now.
      w->ActivateSubtree(*go);
      return;
    }
    w->BehaviourEnabled(*this);
  } else {
    w->BehaviourDisabled(*this);
  }
}

uint64_t Behaviour::StartCoroutine(Routine routine) {
  World* w = World::Current();
  return w ? w->StartRoutine(*this, std::move(routine)) : 0;
}

void Behaviour::StopCoroutine(uint64_t id) {
  if (World* w = World::Current()) w->StopRoutine(id);
}

void Behaviour::StopAllCoroutines() {
  if (World* w = World::Current()) w->StopRoutinesOf(this);
}

}  // namespace kage
