/*
 * Two coroutines hand over to each other: each takes at most one step, waits a tick and calls
 * showTrailEffect, which starts the next by isMoveUp.
 */
#include "game/frontend/trail_effect_manager.h"

#include "engine/core/type_registry.h"
#include "engine/render/trail_renderer.h"

namespace kage {

namespace {
constexpr float kShortest = 0.1f;
constexpr float kStep = 0.05f;
const WaitForSeconds kTick{0.1f};
}  // namespace

TrailEffectManager::TrailEffectManager() { SetHooks(kHookNone); }

void TrailEffectManager::Start() {
  trailRender = GetComponent<TrailRenderer>();
  showTrailEffect();
}

void TrailEffectManager::showTrailEffect() { StartCoroutine(isMoveUp ? showTrailNext() : showTrailBack()); }

Routine TrailEffectManager::showTrailBack() {
  // Without a trail the chain ends here, as nothing calls showTrailEffect again.
  if (!trailRender) co_return;
  // The turning tick changes no length. From 0.12: down to 0.07, turn, up to 0.12, turn, and so
  // on.
  if (trailRender->time <= kShortest)
    isMoveUp = true;
  else
    trailRender->time -= kStep;
  co_await kTick;
  showTrailEffect();
}

Routine TrailEffectManager::showTrailNext() {
  if (!trailRender) co_return;
  if (trailRender->time >= kShortest)
    isMoveUp = false;
  else
    trailRender->time += kStep;
  co_await kTick;
  showTrailEffect();
}

KAGE_REGISTER(TrailEffectManager, Behaviour) {
  t.Field("trailRender", &TrailEffectManager::trailRender)
      .Field("isMoveUp", &TrailEffectManager::isMoveUp)
      .Method("showTrailEffect", &TrailEffectManager::showTrailEffect);
}

}  // namespace kage
