// Blows the hero takes. For now the health count only: the hit reaction,
// the shield, death and the ragdoll come with the damage work.
#include <algorithm>

#include "game/hero/hero_ctrl.h"

namespace kage {

void HeroCtrl::GotHit(int hittingAmount) {
  if (isDied) return;
  currentHealth = std::max(0, currentHealth - hittingAmount);
  if (currentHealth == 0) isDied = true;
}

}  // namespace kage
