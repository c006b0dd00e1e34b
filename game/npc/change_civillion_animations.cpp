/*
 * Runs an endless routine that turns the spectator toward pPlayer, picks a clip and waits three
 * seconds before the next round. Start fetches the body first, since the routine plays its clips
 * through it.
 */
#include "game/npc/change_civillion_animations.h"

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "game/session/game_constants.h"

namespace kage {

ChangeCivillionAnimations::ChangeCivillionAnimations() { SetHooks(kHookNone); }

void ChangeCivillionAnimations::Start() {
  body.Fetch(*gameObject());
  StartCoroutine(ChangeAnimations());
}

Routine ChangeCivillionAnimations::ChangeAnimations() {
  for (;;) {
    // Upright: a spectator on a stand does not lean down at the arena.
    if (const GameObject* p = pPlayer.Get()) FaceUpright(*transform(), p->transform()->position());
    // Drawn even after a win, so isVictory can be false while "Victory" plays: 4 gives false, 7
    // gives true.
    isVictory = Random::Range(0, 100000) % 2 == 1;
    const bool won = GameConstants::currentGameState == GameState::LevelCompleted;
    body.Play(isVictory || won ? "Victory" : "Clapping");
    co_await delay;
  }
}

KAGE_REGISTER(ChangeCivillionAnimations, Behaviour) {
  using C = ChangeCivillionAnimations;
  t.Field("isVictory", &C::isVictory).ReadOnly("delay", &C::delaySeconds).Field("pPlayer", &C::pPlayer);
}

}  // namespace kage
