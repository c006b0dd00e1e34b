/*
 * Decides each time the panel is enabled whether its challenge button shows, then swaps this panel
 * for the challenge panel and back. Offered reads the shared session state afresh, so the button
 * follows the level and mode of that moment.
 */
#include "game/session/challenge_offer.h"

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "game/audio/sound_manager.h"
#include "game/session/game_constants.h"

namespace kage {

ChallengeOffer::ChallengeOffer() = default;

bool ChallengeOffer::Offered() {
  using G = GameConstants;
  // Challenge mode wins over the level number: level 4 with the mode on still gives false.
  if (G::isDungeonModeActivated) return false;
  return G::currentLevel == 1 || G::currentLevel == 4 || G::currentLevel == 7;
}

void ChallengeOffer::OnEnable() {
  if (GameObject* b = offerButton.Get()) b->SetActive(Offered());
}

void ChallengeOffer::OfferChallenge() {
  // Without a sound manager only the sound is lost; the panels still switch.
  if (GameObject* o = GameObject::FindWithTag("SoundManager"))
    if (SoundManager* s = o->GetComponent<SoundManager>()) s->PlaySound(0);
  if (GameObject* p = challengePanel.Get()) p->SetActive(true);
  // The panels are see-through: the completed panel would show under the offer.
  gameObject()->SetActive(false);
}

void ChallengeOffer::ReturnFromOffer() { gameObject()->SetActive(true); }

KAGE_REGISTER(ChallengeOffer, Behaviour) {
  t.Field("offerButton", &ChallengeOffer::offerButton)
      .Field("challengePanel", &ChallengeOffer::challengePanel)
      .Method("OfferChallenge", &ChallengeOffer::OfferChallenge)
      .Method("ReturnFromOffer", &ChallengeOffer::ReturnFromOffer);
}

}  // namespace kage
