// The hero's base controller as the hero code uses it: the names it tests,
// the parameters it sets, the moves those parameters lead to, and the hit
// zones each attack clip switches.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/assets/assets.h"
#include "engine/assets/template.h"
#include "fixtures/test_world.h"

namespace kage {
namespace {

constexpr const char* kController = "anim/hero_base.controller.json";

// The lookups go by string, so this test is what catches a state, tag or parameter renamed in the
// JSON file. It needs only the loaded controller and steps no animator.
TEST(HeroMoves, ControllerHasEveryNameAndParameterTheHeroUses) {
  test::TestWorld world;
  std::string err;
  auto c = Assets::Load<AnimatorController>(kController, &err);
  ASSERT_TRUE(c) << err;
  for (const char* s : {"PunchCombo.Punch1", "PunchCombo.Punch2", "KickCombo.Kick1", "KickCombo.Kick2",
                        "WalkTree.TreeR", "WalkTree.TreeW", "WallRun.RunL", "WallRun.RunR", "WallRun.RunUp",
                        "SwordCombo_L.slash1", "SwordCombo_L.slash2", "SwordCombo_L.slash2.5", "SwordCombo_R.slash3",
                        "SwordCombo_R.slash4", "SwordCombo_R.slash5"})
    EXPECT_GE(c->FindState(0, s), 0) << s;
  // A tag may sit on several states; one state of layer 0 carrying it is enough.
  for (const char* tag : {"Jump", "Land", "LedgeJump", "Fall", "Action", "StandUp", "WallRun", "Attack1", "Attack2",
                          "Shoot", "WalkTree", "MoveTree"}) {
    bool found = false;
    for (const auto& s : c->layers[0].states) found = found || s.tag == tag;
    EXPECT_TRUE(found) << tag;
  }
  using T = AnimatorParameterType;
  // The type is checked along with the name, because a parameter is set through a call that fits
  // its type, such as SetBool, SetInteger or SetTrigger.
  const std::vector<std::pair<const char*, T>> params = {
      {"AxisX", T::Float},     {"AxisY", T::Float},     {"MouseX", T::Float},         {"WaterLevel", T::Float},
      {"Grounded", T::Bool},   {"Jump", T::Bool},       {"CanLand", T::Bool},         {"Walking", T::Bool},
      {"Balancing", T::Bool},  {"WallLow", T::Bool},    {"WallHigh", T::Bool},        {"WallRunL", T::Bool},
      {"WallRunR", T::Bool},   {"WallRunUp", T::Bool},  {"Attack1", T::Bool},         {"Attack2", T::Bool},
      {"Sword", T::Bool},      {"Bow", T::Bool},        {"Rifle", T::Bool},           {"Pistol", T::Bool},
      {"Throw", T::Bool},      {"StandUp", T::Bool},    {"RandomM", T::Int},          {"gotHit", T::Trigger},
      {"defendTig", T::Trigger}, {"defend", T::Bool},   {"isDied01", T::Bool},        {"isDied02", T::Bool},
      {"isRealive", T::Bool},  {"Climb", T::Bool},      {"ClimbShort", T::Bool},      {"ClimbDown", T::Bool},
      {"ClimbDownShort", T::Bool}, {"CornerL", T::Bool}, {"CornerR", T::Bool},        {"HangL", T::Bool},
      {"HangR", T::Bool},      {"Overhang", T::Bool},   {"Top", T::Bool},             {"WallClimb", T::Bool}};
  for (const auto& [name, type] : params) {
    const int p = c->FindParameter(name);
    // Must stop the test here, since a negative index cast to size_t would read far outside the
    // parameters.
    ASSERT_GE(p, 0) << name;
    EXPECT_EQ(c->parameters[static_cast<size_t>(p)].type, type) << name;
  }
  // The size is asserted first because the lines below index layers 1 and 2 directly.
  ASSERT_EQ(c->layers.size(), 3u);
  EXPECT_EQ(c->layers[1].name, "IdleFeet");
  EXPECT_EQ(c->layers[2].name, "Look");
  EXPECT_TRUE(c->layers[1].ikPass && c->layers[2].ikPass);
}

// Each attack switches its striking limb's hit zone on and off again inside the clip.
TEST(HeroMoves, AttackClipsPairTheirHitZoneEvents) {
  test::TestWorld world;
  // The number is the argument every event of that clip must carry: punch1 has 1, punch2 has 0,
  // and all the slashes share 6.
  const std::vector<std::pair<const char*, int>> strikes = {
      {"punch1", 1}, {"punch2", 0}, {"kick1", 3},  {"kick2", 2},  {"slash1", 6},
      {"slash2", 6}, {"slash2.5", 6}, {"slash3", 6}, {"slash4", 6}, {"slash5", 6}};
  for (const auto& [name, kind] : strikes) {
    std::string err;
    auto clip = Assets::Load<AnimationClip>(std::string("anim/hero/") + name + ".clip.json", &err);
    ASSERT_TRUE(clip) << err;
    // Minus one means the event was not seen. A missing "on" fails the first check below, and a
    // missing "off" fails the second, as -1 is not greater than any valid "on" time.
    float on = -1.0f, off = -1.0f;
    for (const auto& e : clip->events) {
      // Applies to every event in the clip, so an event of another kind without this argument
      // would fail the test too.
      ASSERT_TRUE(e.hasArgument) << name;
      EXPECT_EQ(e.argument.i, kind) << name << " " << e.method;
      if (e.method == "HitZoneOn") on = e.time;
      if (e.method == "HitZoneOff") off = e.time;
    }
    EXPECT_GE(on, 0.0f) << name;
    EXPECT_GT(off, on) << name;
    EXPECT_LT(off, clip->length) << name;
  }
}

// Gives each test a mannequin with an Animator running the hero's controller. The tests play the
// hero code's part: they set parameters on it, then step it and watch which state layer 0 comes to
// rest in. The pointer is not owned here, and a later SetUp call replaces it.
class HeroMovesTest : public ::testing::Test {
 protected:
  // Some tests call this again to start a case afresh. Each call adds another mannequin to the
  // same world and points the fixture at the new animator, so no parameters or states carry over
  // from the case before.
  void SetUp() override {
    std::string err;
    auto t = Assets::Load<Template>("templates/mannequin.json", &err);
    ASSERT_TRUE(t) << err;
    a = Instantiate(*t)->AddComponent<Animator>();
    a->SetController(Assets::Load<AnimatorController>(kController, &err));
    ASSERT_TRUE(a->controller()) << err;
    a->Step(0.0f);
  }

  // Steps the animator until layer 0 settles in the state (or a state of the
  // tag) within `seconds`.
  bool Reaches(const std::string& name, float seconds, bool byTag = false) {
    // Looks before it steps, so a state already reached costs no time. On success the animator
    // stays at that frame, and the next call goes on from there; on failure the whole time has
    // been used up. A limit of 0.2 seconds allows about 12 steps.
    for (float t = 0.0f; t <= seconds; t += kDt) {
      const AnimatorStateInfo s = a->GetCurrentAnimatorStateInfo(0);
      // A state still being blended into or out of does not count.
      if (!a->IsInTransition(0) && (byTag ? s.IsTag(name) : s.IsName(name))) return true;
      a->Step(kDt);
    }
    return false;
  }
  // What the hero code does on reaching a state: clear the bool it consumed.
  bool ReachesAndClears(const std::string& name, const char* param, float seconds, bool byTag = false) {
    // On failure the bool stays set, so the steps that follow in a test run with it still on.
    if (!Reaches(name, seconds, byTag)) return false;
    a->SetBool(param, false);
    return true;
  }

  // One frame at 60 per second. The counted loops below build on it: 30 steps are half a second,
  // 180 are three seconds.
  static constexpr float kDt = 1.0f / 60.0f;
  test::TestWorld world;
  Animator* a = nullptr;
};

TEST_F(HeroMovesTest, PunchesAndKicksChainWhileTheButtonIsHeld) {
  struct Case {
    const char* button;
    const char* first;
    const char* second;
  };
  for (const Case& c : {Case{"Attack1", "PunchCombo.Punch1", "PunchCombo.Punch2"},
                        Case{"Attack2", "KickCombo.Kick1", "KickCombo.Kick2"}}) {
    a->SetBool(c.button, true);
    EXPECT_TRUE(Reaches(c.first, 0.2f)) << c.first;  // cuts into locomotion at once
    // Still held from the first blow, the button brings the second. Clearing it on arrival ends
    // the chain, so the next line can expect locomotion again.
    EXPECT_TRUE(ReachesAndClears(c.second, c.button, 1.0f)) << c.second;
    EXPECT_TRUE(Reaches("WalkTree.TreeR", 1.0f)) << c.second;
    // A tap: cleared once the first blow is done, and the second never comes.
    a->SetBool(c.button, true);
    ASSERT_TRUE(Reaches(c.first, 0.2f));
    // Plays the first blow to 70 percent of its length before letting go. The limit of 60 steps
    // keeps the loop finite if the state never gets that far.
    for (int i = 0; i < 60 && a->GetCurrentAnimatorStateInfo(0).normalizedTime < 0.7f; ++i) a->Step(kDt);
    a->SetBool(c.button, false);
    // Checks every frame for a second instead of only the end, since a second blow could come and
    // go in between. The step runs after the check.
    for (int i = 0; i < 60; ++i, a->Step(kDt)) EXPECT_FALSE(a->GetCurrentAnimatorStateInfo(0).IsName(c.second));
    EXPECT_TRUE(Reaches("WalkTree.TreeR", 0.5f)) << c.first;
  }
}

TEST_F(HeroMovesTest, SwordDrawsChainsItsSlashesAndPutsItAway) {
  a->SetBool("Sword", true);
  // Drawing the sword has to finish within this second; the attacks further down start from this
  // armed run.
  EXPECT_TRUE(Reaches("SwordMove.Run", 1.0f));
  a->SetBool("Walking", true);
  EXPECT_TRUE(Reaches("WalkTree", 0.5f, true));  // the tag the armed walk toggle tests
  a->SetBool("Walking", false);
  // Held through slash1 and slash2 and cleared only on reaching slash2.5, so one press carries the
  // whole left chain. Attack2 does the same below for slash3 to slash5.
  a->SetBool("Attack1", true);
  EXPECT_TRUE(Reaches("SwordCombo_L.slash1", 0.5f));
  EXPECT_TRUE(Reaches("SwordCombo_L.slash2", 1.0f));
  EXPECT_TRUE(ReachesAndClears("SwordCombo_L.slash2.5", "Attack1", 1.0f));
  EXPECT_TRUE(Reaches("SwordMove.Run", 1.0f));
  a->SetBool("Attack2", true);
  EXPECT_TRUE(Reaches("SwordCombo_R.slash3", 0.5f));
  EXPECT_TRUE(Reaches("SwordCombo_R.slash4", 1.0f));
  EXPECT_TRUE(ReachesAndClears("SwordCombo_R.slash5", "Attack2", 1.0f));
  a->SetBool("Sword", false);
  // Putting the sword away is a state of its own, passed before the unarmed run comes back.
  EXPECT_TRUE(Reaches("SwordHolster", 1.5f));
  EXPECT_TRUE(Reaches("WalkTree.TreeR", 1.0f));
}

TEST_F(HeroMovesTest, BowDrawsHoldsWhileHeldAndLooses) {
  a->SetBool("Bow", true);
  EXPECT_TRUE(Reaches("BowMove.Run", 1.0f));
  a->SetBool("Attack1", true);
  // By tag, so any shooting state will do here; the next line then waits for the hold itself.
  EXPECT_TRUE(Reaches("Shoot", 0.5f, true));
  EXPECT_TRUE(Reaches("BowShot.Hold", 1.5f));
  a->SetBool("Attack1", false);
  EXPECT_TRUE(Reaches("BowShot.Release", 0.3f));
  EXPECT_TRUE(Reaches("BowMove.Run", 1.0f));
  // A tap still draws fully before letting go.
  a->SetBool("Attack1", true);
  ASSERT_TRUE(Reaches("BowShot.Draw", 0.5f));
  a->SetBool("Attack1", false);
  // Allows 1.2 seconds where the release from the hold had 0.3, because the rest of the draw has
  // to play first.
  EXPECT_TRUE(Reaches("BowShot.Release", 1.2f));
  EXPECT_GT(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);
}

TEST_F(HeroMovesTest, ActionsLeadToTheirTaggedStates) {
  struct Case {
    std::vector<std::pair<const char*, int>> set;  // bools (0/1) and "RandomM"
    const char* target;
    bool byTag;
  };
  // RandomM picks the variant: with WallLow and Jump set, 2 leads to Vault2, and with WallHigh, 0
  // leads to Scramble0. The last row checks only the tag, so it leaves open which standing-up
  // state plays.
  const std::vector<Case> cases = {
      {{{"Throw", 1}}, "Action", true},
      {{{"Jump", 1}}, "Air.Jump", false},
      {{{"Balancing", 1}}, "Balance", false},
      {{{"WallLow", 1}, {"RandomM", 2}, {"Jump", 1}}, "WallLow.Vault2", false},
      {{{"WallHigh", 1}, {"RandomM", 0}, {"Jump", 1}}, "WallHigh.Scramble0", false},
      {{{"StandUp", 1}, {"RandomM", 1}}, "StandUp.FromFront", false},
      {{{"StandUp", 1}, {"RandomM", 0}}, "StandUp", true},
  };
  for (const Case& c : cases) {
    // Every row needs a fresh animator, otherwise the bools of earlier rows would still be set.
    SetUp();
    // No step runs between these calls, so the controller meets all the parameters of a row
    // together.
    for (const auto& [name, v] : c.set) {
      // Made a std::string because comparing two const char pointers with == would compare
      // addresses.
      if (std::string(name) == "RandomM")
        a->SetInteger(name, v);
      else
        a->SetBool(name, v != 0);
    }
    EXPECT_TRUE(Reaches(c.target, 0.5f, c.byTag)) << c.target;
  }
}

TEST_F(HeroMovesTest, AirborneFallsOnlyAfterALongDropAndLands) {
  a->SetBool("Jump", true);
  ASSERT_TRUE(ReachesAndClears("Air.Jump", "Jump", 0.3f));
  a->SetBool("Grounded", false);
  EXPECT_TRUE(Reaches("Air.InAir", 1.0f));
  // A jump's worth of air time is no fall.
  for (int i = 0; i < 30; ++i, a->Step(kDt)) EXPECT_FALSE(a->GetCurrentAnimatorStateInfo(0).IsTag("Fall"));
  // Half a second has passed in the air by now without a fall; staying up longer must bring it.
  EXPECT_TRUE(Reaches("Fall", 1.5f, true));
  a->SetBool("Grounded", true);
  // Landing is tested with both bools set; the short hop below sets Grounded alone and must go
  // home without it.
  a->SetBool("CanLand", true);
  EXPECT_TRUE(Reaches("Land", 0.3f, true));
  EXPECT_TRUE(Reaches("WalkTree.TreeR", 1.0f));
  // A short hop: no landing.
  a->SetBool("Grounded", false);
  // Still set from the landing above, so it has to be cleared before the hop.
  a->SetBool("CanLand", false);
  ASSERT_TRUE(Reaches("Air.InAir", 0.5f));
  a->SetBool("Grounded", true);
  for (int i = 0; i < 40; ++i, a->Step(kDt)) EXPECT_FALSE(a->GetCurrentAnimatorStateInfo(0).IsTag("Land"));
  // The 40 frames above are time enough to get home, so only a tenth of a second is allowed here.
  EXPECT_TRUE(Reaches("WalkTree.TreeR", 0.1f));
}

TEST_F(HeroMovesTest, WallRunsLastWhileTheirBoolIsSet) {
  for (const char* run : {"WallRunL", "WallRunR", "WallRunUp"}) {
    SetUp();
    a->SetBool("Jump", true);
    ASSERT_TRUE(ReachesAndClears("Air.Jump", "Jump", 0.3f));
    a->SetBool("Grounded", false);
    a->SetBool(run, true);
    // Adding 7 skips the letters of "WallRun", so "WallRunUp" leaves "Up" and the state is
    // "WallRun.RunUp".
    const std::string state = std::string("WallRun.Run") + (run + 7);
    EXPECT_TRUE(Reaches(state, 0.4f)) << state;
    // One long step of half a second: the run must not end by itself while its bool is set.
    a->Step(0.5f);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName(state)) << state;
    a->SetBool(run, false);
    EXPECT_TRUE(Reaches("Air.InAir", 0.4f)) << state;
  }
}

// What a blow does to the parameters: both death bools cleared, the trigger
// fired, and one death bool set again when it kills (or he was already dead).
void Blow(Animator* a, bool kills, const char* variant = "isDied01") {
  a->SetBool("isDied01", false);
  a->SetBool("isDied02", false);
  a->SetTrigger("gotHit");
  // Callers run no step during the call, so on a dead hero the animator never sees both death
  // bools clear.
  if (kills) a->SetBool(variant, true);
}

TEST_F(HeroMovesTest, BlowsFlinchKillAfterTheFlinchAndLeaveTheDeadDown) {
  Blow(a, false);
  EXPECT_TRUE(Reaches("Hit", 0.2f));
  EXPECT_TRUE(Reaches("WalkTree.TreeR", 1.0f));

  a->SetTrigger("defendTig");
  EXPECT_TRUE(Reaches("Defend", 0.2f));
  EXPECT_TRUE(Reaches("WalkTree.TreeR", 1.0f));

  // A killing blow: the flinch first, then the death, which the way home never leaves.
  Blow(a, true);
  // The death bool is already set, yet the flinch has to come first.
  EXPECT_TRUE(Reaches("Hit", 0.3f));
  EXPECT_TRUE(Reaches("Died.Died01", 1.0f));
  for (int i = 0; i < 180; ++i) a->Step(kDt);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Died.Died01"));

  // Blows and a shield burst on the dead: he stays where he lies, even when the other variant is drawn.
  Blow(a, true, "isDied02");
  a->SetTrigger("defendTig");
  // Two seconds with both triggers fired and isDied02 set in place of isDied01. Checking for
  // transitions as well catches a blend that starts without the state having changed yet.
  for (int i = 0; i < 120; ++i, a->Step(kDt)) {
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Died.Died01"));
    EXPECT_FALSE(a->IsInTransition(0));
  }

  // Revived: home, with no blow left over from the dead.
  a->SetBool("isRealive", true);
  EXPECT_TRUE(Reaches("WalkTree.TreeR", 1.0f));
  // gotHit and defendTig were both fired on the dead. A gotHit still pending would show up as a
  // flinch within this second.
  for (int i = 0; i < 60; ++i, a->Step(kDt)) EXPECT_FALSE(a->GetCurrentAnimatorStateInfo(0).IsName("Hit"));
}

}  // namespace
}  // namespace kage
