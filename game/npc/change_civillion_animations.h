#pragma once
// A cheering spectator: faces a point and, every few seconds, cheers or claps
// at random; once the level is won he only cheers.
#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "game/npc/npc_body.h"

namespace kage {

class GameObject;

class ChangeCivillionAnimations : public Behaviour {
 public:
  ChangeCivillionAnimations();

  bool isVictory = false;
  const WaitForSeconds delay{3.0f};
  Ref<GameObject> pPlayer;

  float delaySeconds() const { return delay.seconds; }
  const NpcBody& npcBody() const { return body; }

  void Start() override;

 private:
  Routine ChangeAnimations();

  NpcBody body;
};

}  // namespace kage
