/*
 * Holds the sky, ambient and fog values of a scene. Instances join a live list while enabled, and
 * drawing code reads the one at its front through Current().
 */
#include "engine/render/render_settings.h"

#include "engine/core/type_registry.h"
#include "engine/render/live_list.h"

namespace kage {

RenderSettings::RenderSettings() { SetHooks(kHookNone); }
// Destruction leaves the list as well, so Current() is not left with a pointer to a dead object.
RenderSettings::~RenderSettings() { LiveList<RenderSettings>::Leave(liveIndex_); }

void RenderSettings::OnEnable() { LiveList<RenderSettings>::Join(this, liveIndex_); }
void RenderSettings::OnDisable() { LiveList<RenderSettings>::Leave(liveIndex_); }

const RenderSettings& RenderSettings::Current() {
  const auto& all = LiveList<RenderSettings>::All();
  // With several enabled at once, the front one wins.
  if (!all.empty()) return *all.front();
  // Never destroyed: it must outlive the object handle table at exit.
  static const RenderSettings* defaults = new RenderSettings();
  return *defaults;
}

KAGE_REGISTER(RenderSettings, Behaviour) {
  t.Field("skyColor", &RenderSettings::skyColor);
  t.Field("ambientColor", &RenderSettings::ambientColor);
  t.Field("fog", &RenderSettings::fog);
  t.Field("fogColor", &RenderSettings::fogColor);
  t.Field("fogDensity", &RenderSettings::fogDensity);
}

}  // namespace kage
