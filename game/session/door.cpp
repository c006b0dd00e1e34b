#include "game/session/door.h"

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/physics/box_collider.h"
#include "game/audio/sound_manager.h"

namespace kage {

namespace {
constexpr int kDoorSound = 1;
}

Door::Door() { SetHooks(kHookNone); }

void Door::OpenDoor(SoundManager* pSoundManager) {
  // An open door never closes, so a second opening has nothing to do.
  if (!isKeyExist || isGateOpen) return;
  if (auto* box = GetComponent<BoxCollider>()) box->SetEnabled(false);
  isGateOpen = true;
  // Swung open at once; there is no opening animation.
  gameObject()->transform()->SetLocalEulerAngles({0.0f, 90.0f, 0.0f});
  if (pSoundManager) pSoundManager->PlaySound(kDoorSound);
}

KAGE_REGISTER(Door, Behaviour) {
  t.Field("isKeyExist", &Door::isKeyExist)
      .Field("isGateOpen", &Door::isGateOpen)
      .Method("OpenDoor", &Door::OpenDoor);
}

}  // namespace kage
