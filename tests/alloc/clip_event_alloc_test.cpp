// Animation events reach their methods without heap allocation once each
// event has fired: no argument list, no lookup by name, no warning text built
// again for an event nobody receives.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "alloc/counting_new.h"
#include "engine/anim/animation_clip.h"
#include "engine/anim/clip_effects.h"
#include "engine/core/behaviour.h"
#include "engine/core/type_registry.h"
#include "fixtures/test_world.h"

namespace kage {

// Adds up what it receives instead of only noting a call, so a lost or doubled event changes the
// totals.
class ClipEventProbe : public Behaviour {
 public:
  ClipEventProbe() { SetHooks(kHookNone); }
  void HitZoneOn(int zone) { on += zone; }
  void HitZoneOff(int zone) { off += zone; }
  void Pitch(float p) { pitch += p; }
  // Keeps only the result of the comparison, so the probe stores no string of its own.
  void Say(std::string s) { said = s == "hi"; }
  void Step() { ++steps; }
  int on = 0, off = 0, steps = 0;
  float pitch = 0.0f;
  bool said = false;
};

// Receives none of the events: it is only looked at.
class ClipEventBystander : public Behaviour {
 public:
  ClipEventBystander() { SetHooks(kHookNone); }
};

KAGE_REGISTER(ClipEventProbe, Behaviour) {
  t.Method("HitZoneOn", &ClipEventProbe::HitZoneOn)
      .Method("HitZoneOff", &ClipEventProbe::HitZoneOff)
      .Method("Pitch", &ClipEventProbe::Pitch)
      .Method("Say", &ClipEventProbe::Say)
      .Method("Step", &ClipEventProbe::Step);
}
// Registers no methods, so no event can find a receiver on this component.
KAGE_REGISTER(ClipEventBystander, Behaviour) {}

namespace {

TEST(ClipEventAllocations, EventsOfEveryArgumentKindDispatchWithoutAllocatingAfterTheirFirst) {
  test::TestWorld tw;
  GameObject* actor = tw.Create("Actor");
  // Put on the actor beside the probe, so dispatch also meets a component that lacks the methods.
  actor->AddComponent<ClipEventBystander>();
  auto* probe = actor->AddComponent<ClipEventProbe>();
  std::string err;
  std::shared_ptr<AnimationClip> clip = AnimationClip::LoadFromText(
      R"({"name": "slash", "length": 1, "loop": true, "keys": [{"t": 0, "bones": {}}],
          "events": [{"t": 0.1, "method": "HitZoneOn", "arg": 2}, {"t": 0.2, "method": "Pitch", "arg": 0.5},
                     {"t": 0.3, "method": "Say", "arg": "hi"}, {"t": 0.4, "method": "Step"},
                     {"t": 0.5, "method": "HitZoneOff", "arg": 2}, {"t": 0.6, "method": "Nobody"}]})",
      "slash.clip.json", err);
  ASSERT_TRUE(clip) << err;
  ClipEffects effects;
  // Covers the whole one-second clip, so each pass fires all six events once.
  auto pass = [&] {
    effects.CollectEvents(clip, 0.0f, 1.0f, true);
    effects.Dispatch(*actor);
  };
  // The first pass stays outside the window: it may allocate for lookups and for the warning about
  // Nobody.
  pass();
  ASSERT_TRUE(tw.LogContains("animation event Nobody of clip slash has no receiver"));

  // Opened after the log check, so that what the check itself allocates is not counted.
  test::AllocationWindow window;
  for (int k = 0; k < 10; ++k) pass();
  // Read ahead of the other expectations, which run while the window is still open.
  EXPECT_EQ(window.count(), 0u);
  // Eleven passes ran, one before the window and ten inside: 11 * 2 = 22 here and for HitZoneOff,
  // and 11 * 0.5 = 5.5 for the pitch.
  EXPECT_EQ(probe->on, 22);
  EXPECT_EQ(probe->off, 22);
  EXPECT_EQ(probe->steps, 11);
  EXPECT_FLOAT_EQ(probe->pitch, 5.5f);
  EXPECT_TRUE(probe->said);
}

}  // namespace
}  // namespace kage
