/*
 * Derives the overlay's alpha from a counter that each enabling refills, and ends by isDestroyed.
 */
#include "game/frontend/ui_anim/bright_up.h"

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/ui/image.h"

namespace kage {

BrightUp::BrightUp() { SetHooks(kHookLateUpdate); }

void BrightUp::OnEnable() {
  image = GetComponent<Image>();
  currentTrans = 255.0f;
  if (image) image->SetEnabled(true);
}

void BrightUp::LateUpdate() {
  // Drawn before the step is taken off, so the first frame is fully black, frame 102 has 2.5 left
  // and frame 103 ends it.
  if (currentTrans > 0.0f) {
    if (image) image->color = Color{0.0f, 0.0f, 0.0f, currentTrans / 255.0f};
    currentTrans -= kStep;
  } else if (isDestroyed) {
    Destroy(gameObject());
  } else if (image) {
    image->SetEnabled(false);
  }
}

KAGE_REGISTER(BrightUp, Behaviour) {
  t.Field("isDestroyed", &BrightUp::isDestroyed)
      .Field("image", &BrightUp::image)
      .Field("currentTrans", &BrightUp::currentTrans);
}

}  // namespace kage
