/*
 * Keeps each enabled light in a shared live list, joined on enable and left on disable or
 * destruction, from which the sun is picked.
 */
#include "engine/render/light.h"

#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/render/live_list.h"

namespace kage {

Light::Light() { SetHooks(kHookNone); }
Light::~Light() { LiveList<Light>::Leave(liveIndex_); }

void Light::OnEnable() { LiveList<Light>::Join(this, liveIndex_); }
void Light::OnDisable() { LiveList<Light>::Leave(liveIndex_); }

Vec3 Light::direction() const { return transform()->forward(); }

Light* Light::sun() {
  // Leave fills a freed slot with the last entry: with A, B, C listed, disabling A makes C the
  // sun, not B.
  const auto& all = LiveList<Light>::All();
  return all.empty() ? nullptr : all.front();
}

KAGE_REGISTER(Light, Behaviour) {
  t.Field("color", &Light::color);
  t.Field("intensity", &Light::intensity);
  t.Field("shadows", &Light::shadows);
  t.Field("shadowStrength", &Light::shadowStrength);
  t.Field("shadowDistance", &Light::shadowDistance);
  t.Field("shadowResolution", &Light::shadowResolution);
}

}  // namespace kage
