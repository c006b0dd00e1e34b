#pragma once
// Sits on the level-completed panel: after the story levels that offer a
// challenge it shows the panel's challenge button, which opens the offer.
#include "engine/core/behaviour.h"
#include "engine/core/ref.h"

namespace kage {

class GameObject;

class ChallengeOffer : public Behaviour {
 public:
  ChallengeOffer();

  Ref<GameObject> offerButton;     // shown only where a challenge is offered
  Ref<GameObject> challengePanel;  // the HUD's challenge panel

  // Story levels 1, 4 and 7 offer a challenge; a challenge offers none.
  static bool Offered();

  void OnEnable() override;
  // The challenge button: opens the offer in place of this panel.
  void OfferChallenge();
  // The offer turned down: this panel again.
  void ReturnFromOffer();
};

}  // namespace kage
