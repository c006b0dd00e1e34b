/*
 * Enabling looks up the image and rect on the same object, checks the picture list once, then
 * starts an endless coroutine that steps through the frame table.
 */
#include "game/frontend/ui_anim/level_animation.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace kage {

LevelAnimation::LevelAnimation() { SetHooks(kHookNone); }

void LevelAnimation::OnEnable() {
  mImage = GetComponent<Image>();
  mTransform = GetComponent<RectTransform>();
  // Fewer pictures than frames would read past the list.
  if (animations.size() < 3) {
    Log::Warning("LevelAnimation on \"{}\" has {} pictures, needs 3; it stays still", gameObject()->name,
                 animations.size());
    return;
  }
  // Pulse indexes the list unchecked, so it must keep three entries while running.
  StartCoroutine(Pulse());
}

Routine LevelAnimation::Pulse() {
  while (true) {
    // Four frames at 0.15 s make a 0.6 s round; the medium frame comes twice, so large never snaps
    // straight to small.
    for (const Frame& f : kFrames) {
      if (mTransform) mTransform->sizeDelta = f.size;
      if (mImage) mImage->sprite = animations[f.picture];
      co_await delay;
    }
  }
}

KAGE_REGISTER(LevelAnimation, Behaviour) {
  t.Field("animations", &LevelAnimation::animations)
      .Field("mImage", &LevelAnimation::mImage)
      .Field("mTransform", &LevelAnimation::mTransform)
      .ReadOnly("delay", &LevelAnimation::delaySeconds);
}

}  // namespace kage
