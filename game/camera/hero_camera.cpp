#include "game/camera/hero_camera.h"

#include "engine/core/type_registry.h"

namespace kage {

HeroCamera::HeroCamera() = default;

void HeroCamera::ChangeGameControls(int) {}
float HeroCamera::ClampAngle(float angle, float, float) { return angle; }
void HeroCamera::Start() {}
void HeroCamera::LateUpdate() {}

KAGE_REGISTER(HeroCamera, Behaviour) { t.Field("heroHeight", &HeroCamera::heroHeight); }

}  // namespace kage
