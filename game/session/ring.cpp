/*
 * Judges whether the hero's arrival at a ring ends the level. checkNextState turns the level index
 * and the kill counters in GameConstants into one Outcome, then a second switch applies it through
 * the shared game state, a sound, the next ring or the ring's own removal. The finale is a
 * separate path: StartLevelCompleteState runs a timed routine that writes the same state at its
 * end. Both paths leave their result in GameConstants::currentGameState.
 */
#include "game/session/ring.h"

#include "engine/anim/animation.h"
#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "game/audio/sound_manager.h"
#include "game/session/game_constants.h"

namespace kage {

namespace {
constexpr int kGoalSound = 15;
constexpr float kFinaleStart = 2.0f;
constexpr float kFinaleLength = 13.0f;

enum class Outcome { None, Completed, Objective, Failed, Advanced };
}  // namespace

Ring::Ring() { SetHooks(kHookNone); }

// A count of zero or less is taken as not yet counted, so a scene with no tagged objects is
// searched again on each call. With 5 tagged enemies and 3 deaths of whatever cause, 2 remain.
int Ring::RemainingEnemies() {
  // Dead guards keep their tag, so the count is the level's total.
  if (totalEnemies <= 0) totalEnemies = static_cast<int>(GameObject::FindGameObjectsWithTag("Enemy").size());
  return totalEnemies - GameConstants::EnemyDiedCounter;
}

void Ring::checkNextState(Transform* /*player*/, SoundManager* pSoundManager) {
  if (GameConstants::currentGameState != GameState::GamePlay) return;
  // A ring already removed this frame must not judge (or advance a chain) twice.
  if (gameObject()->IsMarkedForDestroy()) return;

  // Arrow and surriken kills are tallied apart from all deaths, so a guard killed another way
  // lowers what remains without helping an arrow or surriken goal.
  const int A = GameConstants::EnemyDiedByArrowCounter;
  const int S = GameConstants::EnemyDiedBySurrikenCounter;
  const int K = GameConstants::EnemyDiedCounter;
  // Enough guards left to still reach the goal: objective again, else failed.
  auto stillReachable = [this](int missing) {
    // On level 1 with 3 enemies, one arrow kill and one other kill, one arrow kill is missing and
    // 3 - 2 = 1 enemy remains, so the answer is Objective. Had both kills been by other means, 2
    // would be missing with 1 left: Failed.
    return RemainingEnemies() >= missing ? Outcome::Objective : Outcome::Failed;
  };
  // The last ring of a chain is the one with no nextRing, and reaching it completes the level.
  auto chain = [this] { return nextRing ? Outcome::Advanced : Outcome::Completed; };

  Outcome outcome = Outcome::None;
  switch (GameConstants::currentLevel) {
    case 0: outcome = Outcome::Completed; break;
    case 1: outcome = A >= 2 ? Outcome::Completed : stillReachable(2 - A); break;
    case 2: outcome = A >= 4 ? Outcome::Completed : stillReachable(4 - A); break;
    // Levels 3 and 5 accept any kind of kill, so falling short gives Objective and never Failed.
    case 3: outcome = K >= 6 ? Outcome::Completed : Outcome::Objective; break;
    case 4: outcome = chain(); break;
    case 5: outcome = K >= 9 ? Outcome::Completed : Outcome::Objective; break;
    case 6: outcome = S >= 10 ? Outcome::Completed : stillReachable(10 - S); break;
    case 7: outcome = A >= 4 ? Outcome::Completed : stillReachable(4 - A); break;
    case 8: outcome = chain(); break;
    default: break;
  }

  switch (outcome) {
    case Outcome::None:
      return;
    // Returns before the Destroy below: the ring must survive so the hero can come back once more
    // enemies are down.
    case Outcome::Objective:
      GameConstants::currentGameState = GameState::LevelObjective;
      return;
    case Outcome::Failed:
      GameConstants::currentGameState = GameState::LevelFailed;
      break;
    case Outcome::Completed:
      if (pSoundManager) pSoundManager->PlaySound(kGoalSound);
      GameConstants::currentGameState = GameState::LevelCompleted;
      break;
    case Outcome::Advanced:
      if (pSoundManager) pSoundManager->PlaySound(kGoalSound);
      // The game state stays GamePlay here, so the revealed ring passes the check at the top when
      // it is reached in turn.
      nextRing->SetActive(true);
      break;
  }
  Destroy(gameObject());
}

// The child counts are checked before each GetChild, so a ring with fewer children skips that step
// but still waits the full 15 seconds.
Routine Ring::setLevelCompleteState() {
  co_await WaitForSeconds{kFinaleStart};
  Transform* self = gameObject()->transform();
  if (self->childCount() > 0)
    if (auto* anim = self->GetChild(0)->gameObject()->GetComponent<Animation>()) anim->SetEnabled(false);
  if (self->childCount() > 2) self->GetChild(2)->gameObject()->SetActive(true);
  co_await WaitForSeconds{kFinaleLength};
  // A level lost during the finale stays lost.
  if (GameConstants::currentGameState != GameState::LevelFailed)
    GameConstants::currentGameState = GameState::LevelCompleted;
}

void Ring::StartLevelCompleteState() { StartCoroutine(setLevelCompleteState()); }

KAGE_REGISTER(Ring, Behaviour) {
  t.Field("nextRing", &Ring::nextRing)
      .Field("totalEnemies", &Ring::totalEnemies)
      .Method("checkNextState", &Ring::checkNextState)
      .Method("setLevelCompleteState", &Ring::StartLevelCompleteState);
}

}  // namespace kage
