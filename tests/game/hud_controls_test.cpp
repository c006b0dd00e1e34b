/*
 * Checks that the HUD's buttons, counters, health bar, warning box and map follow the hero and the
 * session. A HudLevel supplies the HUD with its widgets, a hero and a world to step. A test
 * changes a hero field or a GameConstants value, or calls a HUD routine directly, then steps the
 * world where frames are needed and reads the widgets back. Several delayed routines are sampled
 * shortly before and shortly after they are due, which pins the delay without depending on one
 * exact frame.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/time.h"
#include "engine/core/type_registry.h"
#include "engine/platform/key_value_store.h"
#include "engine/ui/button.h"
#include "engine/ui/minimap.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_handler.h"
#include "fixtures/game_fixtures.h"
#include "fixtures/scratch_dir.h"
#include "game/audio/sound_manager.h"
#include "game/hero/hero_ctrl.h"
#include "game/session/game_constants.h"
#include "game/session/hud.h"
#include "hud_level.h"

namespace kage {
namespace {

using G = GameConstants;
using test::HeroSetup;
using test::HudLevel;
using test::Shown;

class HudControlsTest : public ::testing::Test {
 protected:
  // GameConstants fields are static and outlive a HudLevel, so a test that writes currentLevel or
  // currentGameState changes state the next test shares. Being declared ahead of prefs_, the guard
  // is destroyed after it.
  test::SessionGuard session_;
  test::PrefsDir prefs_{"hud_controls"};  // an ending may write progress
};

// Hides all the controls first, then selects the weapons by hand, so a button that shows at the
// end was brought back by weaponSelected().
TEST_F(HudControlsTest, WeaponLayoutFollowsTheWeaponInHand) {
  using W = WeaponState;
  struct Case {
    const char* name;
    std::vector<W> weapons;  // selected in this order
    int arrows, shurikens, level;
    bool kick, throwShown, punch, arrowGroup, surrikenGroup;
    const char *punchPicture, *kickPicture, *weaponPicture;
  };
  // The level index matters when ammunition is out. Without arrows the punch button is hidden on
  // level 0 and shown from level 1; without shurikens the throw button is hidden on levels 0 and 1
  // and shown on level 2.
  const Case cases[] = {
      {"bare hands", {W::None}, 5, 5, 0, true, true, true, false, true, "fist", "foot", "fist"},
      {"sword", {W::Sword}, 5, 5, 3, true, false, true, false, false, "slash", "slash2", "sword"},
      {"sword then bare hands", {W::Sword, W::None}, 5, 5, 3, true, true, true, false, true, "fist", "foot", "fist"},
      {"bow", {W::Bow}, 5, 5, 0, false, false, true, true, false, "arrowshot", "", "bow"},
      {"bow, level 0, no arrows", {W::Bow}, 0, 5, 0, false, false, false, true, false, "arrowshot", "", "bow"},
      {"bow, level 1, no arrows", {W::Bow}, 0, 5, 1, false, false, true, true, false, "arrowshot", "", "bow"},
      // Early levels keep an empty throw button hidden; its counter still shows.
      {"level 0, no shurikens", {W::Sword, W::None}, 5, 0, 0, true, false, true, false, true, "fist", "foot", "fist"},
      {"level 1, no shurikens", {W::Sword, W::None}, 5, 0, 1, true, false, true, false, true, "fist", "foot", "fist"},
      {"level 2, no shurikens", {W::Sword, W::None}, 5, 0, 2, true, true, true, false, true, "fist", "foot", "fist"},
      // Rifle and pistol keep what HideControls left, only the arrow counter goes.
      {"rifle", {W::Rifle}, 5, 5, 3, false, false, false, false, false, "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    G::currentLevel = c.level;
    HudLevel level(true, HeroSetup{c.arrows, c.shurikens, 100});
    // Switched off here so that the last check of the loop proves it is switched on again, even in
    // the rifle row, where the button itself stays hidden.
    level.punch->SetInteractable(false);
    level.hud->showWeaponSwitchButton();
    level.hud->HideControls();
    EXPECT_FALSE(Shown(level.selectWeapon) || Shown(level.kick) || Shown(level.throwBtn) || Shown(level.punch));
    for (W w : c.weapons) {
      // The state is written before the call because weaponSelected() takes no argument and has to
      // find the new weapon on the hero. No draw animation is involved.
      level.hero->weaponState = w;
      level.hud->weaponSelected();
    }
    EXPECT_EQ(Shown(level.kick), c.kick);
    EXPECT_EQ(Shown(level.throwBtn), c.throwShown);
    EXPECT_EQ(Shown(level.punch), c.punch);
    EXPECT_EQ(level.arrowGroup->activeSelf(), c.arrowGroup);
    EXPECT_EQ(level.surrikenGroup->activeSelf(), c.surrikenGroup);
    EXPECT_EQ(level.punch->sprite, c.punchPicture);
    // The bow hides the kick button without giving it a picture, so the bow rows expect an empty
    // one. After a sword the old "slash2" would still be there.
    EXPECT_EQ(level.kick->sprite, c.kickPicture);
    EXPECT_EQ(level.selectWeapon->sprite, c.weaponPicture);
    EXPECT_TRUE(Shown(level.selectWeapon));
    EXPECT_FALSE(Shown(level.weaponSwitch));
    EXPECT_TRUE(level.punch->interactable);
  }
}

// No weapon is selected and no frame is stepped here: the counters must already be right when the
// HudLevel has been built.
TEST_F(HudControlsTest, HeroWithoutAmmunitionHidesItsCountersFromTheFirstFrame) {
  struct Case {
    int arrows, shurikens;
    bool arrowGroup, surrikenGroup, throwShown;
  };
  // A negative count is treated like zero: with 2 arrows and -1 shurikens the arrow counter shows,
  // while the shuriken counter and the throw button stay hidden.
  const Case cases[] = {{0, 0, false, false, false}, {0, 3, false, true, true}, {2, -1, true, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arrows * 10 + c.shurikens);
    HudLevel level(true, HeroSetup{c.arrows, c.shurikens, 100});
    EXPECT_EQ(level.arrowGroup->activeSelf(), c.arrowGroup);
    EXPECT_EQ(level.surrikenGroup->activeSelf(), c.surrikenGroup);
    EXPECT_EQ(Shown(level.throwBtn), c.throwShown);
  }
}

TEST_F(HudControlsTest, HealthBarCountersAndClimbButtonFollowTheHero) {
  HudLevel level(true, HeroSetup{4, 7, 80});
  ASSERT_EQ(level.hud->healthBar(), level.healthBar);
  // The maximum comes from the 80 the hero starts with, so the later drop to 35 is read against a
  // bar of 80.
  EXPECT_FLOAT_EQ(level.healthBar->maxValue, 80.0f);  // the health at first sight is the full bar
  EXPECT_FLOAT_EQ(level.healthBar->value(), 80.0f);

  level.hero->currentHealth = 35;
  level.hero->maxArrowContains = 0;
  level.hero->maxSurrikenContains = 12;
  level.hud->isClimbBtnVisible = true;
  // The fields were changed without telling the HUD. One frame must be enough for it to copy them
  // to the widgets.
  level.world.Step();
  EXPECT_FLOAT_EQ(level.healthBar->value(), 35.0f);
  EXPECT_EQ(level.arrowCounter->text, "0");
  EXPECT_EQ(level.surrikenCounter->text, "12");
  EXPECT_TRUE(Shown(level.climb));
  level.hud->isClimbBtnVisible = false;
  level.world.Step();
  EXPECT_FALSE(Shown(level.climb));
}

TEST_F(HudControlsTest, OneWarningPerLevelTypedLetterByLetter) {
  HudLevel level;
  // Hidden first, so that finding it active afterwards proves the warning opened it.
  level.story->SetActive(false);
  const std::string warning = "Warning!";
  level.hud->showWarnningForUser(warning);
  EXPECT_TRUE(level.story->activeSelf());
  EXPECT_FALSE(level.storyExtra->activeSelf());
  EXPECT_TRUE(level.hud->warnningDisplayed());

  struct Sample {
    double at;  // seconds after the call
    const char* typed;
  };
  // Typing starts after 1 s and adds a letter every 0.1 s. At 1.35 s the letters due at 1.0, 1.1,
  // 1.2 and 1.3 are there, giving "Warn"; the eighth comes at 1.7 s. Sampling between two letters
  // keeps a frame of drift from changing the result.
  const Sample samples[] = {{0.95, ""}, {1.05, "W"}, {1.35, "Warn"}, {1.85, "Warning!"}, {2.95, "Warning!"}};
  double now = 0.0;
  for (const Sample& s : samples) {
    level.world.StepSeconds(s.at - now);
    now = s.at;
    // Repeated from the 1.35 s sample on, so the second text is refused both while letters are
    // still coming and while the full text is held.
    if (s.at > 1.1) level.hud->showWarnningForUser("Second warning");  // ignored
    EXPECT_EQ(level.cutSceneText->text, s.typed) << s.at;
    EXPECT_TRUE(level.story->activeSelf()) << s.at;
  }
  // 1.25 s after the last letter's own 0.1 s the box goes.
  level.world.StepSeconds(3.15 - now);
  EXPECT_FALSE(level.story->activeSelf());
  EXPECT_EQ(level.cutSceneText->text, "");
  EXPECT_EQ(level.ClipPlays("typing"), static_cast<int>(warning.size()));
  EXPECT_EQ(level.sound->mSoundCurrentID, 16);

  // Even with the box closed the level's one warning is spent. Waiting 2 s goes past the 1 s
  // pause, so a restarted text would have been heard typing.
  level.hud->showWarnningForUser("Second warning");
  level.world.StepSeconds(2.0);
  EXPECT_FALSE(level.story->activeSelf());
  EXPECT_EQ(level.ClipPlays("typing"), static_cast<int>(warning.size()));
}

TEST_F(HudControlsTest, HealthPackRefillsAndSettlesItsButton) {
  struct Case {
    int healthBefore;  // -1: full
  };
  // The full-health case shows that using a pack then leaves the hero at his total and does not
  // add to it.
  for (const Case& c : {Case{40}, Case{-1}}) {
    SCOPED_TRACE(c.healthBefore);
    HudLevel level;
    const int total = level.hero->getTotalHealth();
    level.hero->currentHealth = c.healthBefore < 0 ? total : c.healthBefore;
    level.healthRefiller->gameObject()->SetActive(false);
    // An enlarged scale stands for a pulse caught midway; settling must bring it back to 1 as well
    // as stop the animator.
    level.healthRefiller->gameObject()->transform()->SetLocalScale(Vec3(1.6f));
    Animator* pulse = level.healthRefiller->gameObject()->AddComponent<Animator>();

    level.hud->showHealPackButton();
    EXPECT_TRUE(Shown(level.healthRefiller));
    // The button settles at about 3 s: at 2.9 s it still pulses, at 3.1 s it no longer does.
    level.world.StepSeconds(2.9);
    EXPECT_TRUE(pulse->IsEnabled());
    level.world.StepSeconds(0.2);
    EXPECT_FALSE(pulse->IsEnabled());
    EXPECT_EQ(level.healthRefiller->gameObject()->transform()->localScale(), Vec3(1.0f));

    level.hud->UseHealthPack();
    EXPECT_FALSE(Shown(level.healthRefiller));
    EXPECT_EQ(level.hero->currentHealth, total);
  }
}

TEST_F(HudControlsTest, MapButtonTogglesPictureAndMap) {
  HudLevel level;
  level.hud->LevelObjective();
  level.hud->HideLevelObjective();  // the map starts shown: the first dismissal hides it
  EXPECT_FALSE(level.hud->mapCamVisible());
  EXPECT_EQ(level.showCam->sprite, "map_off");
  EXPECT_FALSE(Shown(level.map));
  level.world.Step();
  EXPECT_GE(level.ClipPlays("click"), 1);

  // The hide routine must check the current state, since a plain toggle would bring the hidden map
  // back here.
  level.hud->StartHideMap(0.5f);  // already hidden: nothing to do
  level.world.StepSeconds(1.0);
  EXPECT_FALSE(level.hud->mapCamVisible());

  level.hud->changeMapCameraStatus();
  EXPECT_EQ(level.showCam->sprite, "map");
  EXPECT_TRUE(Shown(level.map));
  // Now the map is shown, so the 0.5 s delay takes effect: still visible after 0.4 s, hidden after
  // 0.6 s.
  level.hud->StartHideMap(0.5f);
  level.world.StepSeconds(0.4);
  EXPECT_TRUE(level.hud->mapCamVisible());
  level.world.StepSeconds(0.2);
  EXPECT_FALSE(level.hud->mapCamVisible());
  EXPECT_EQ(level.showCam->sprite, "map_off");

  level.showCam->gameObject()->SetActive(false);
  level.hud->StartHideMapCamFromHUD();
  // The map button returns after 4 s, checked at 3.9 s and 4.1 s.
  level.world.StepSeconds(3.9);
  EXPECT_FALSE(Shown(level.showCam));
  level.world.StepSeconds(0.2);
  EXPECT_TRUE(Shown(level.showCam));
}

TEST_F(HudControlsTest, EndingSwitchesTheHeroControllerOff) {
  for (GameState end : {GameState::LevelFailed, GameState::LevelCompleted}) {
    SCOPED_TRACE(static_cast<int>(end));
    HudLevel level;
    ASSERT_EQ(level.hud->playerController(), level.hero);
    EXPECT_EQ(level.hud->hero(), level.hero->gameObject());
    // A frame during play comes first, to show that it is the end state, not the polling itself,
    // that disables the controller.
    level.world.Step();
    EXPECT_TRUE(level.hero->IsEnabled());
    G::currentGameState = end;
    level.world.Step();
    EXPECT_FALSE(level.hero->IsEnabled());
  }
}

TEST_F(HudControlsTest, SceneBindsTheControlsByName) {
  HudLevel level;
  const TypeInfo* info = TypeRegistry::Find("HUD");
  ASSERT_NE(info, nullptr);
  // These strings are lookup keys. Renaming a HUD member without keeping its registered name would
  // fail here, though the code might still compile.
  for (const char* f : {"leftStick", "touchPad", "showCamBtn", "weaponSwitchBtn", "selectWeaponBtn",
                        "healthRefillerBtn", "climbBtn", "kickBtn", "punchBtn", "throwBtn", "arrowCounter",
                        "surrikenCounter", "playerProfile", "isClimbBtnVisible", "mapCamBtnSprites", "weaponSprites",
                        "movesSprites", "mMap"})
    EXPECT_NE(info->FindField(f), nullptr) << f;

  std::string err;
  ASSERT_TRUE(TypeRegistry::SetField(*level.hud, "weaponSprites",
                                     Value::List({Value::String("a"), Value::String("b"), Value::String("c")}), err))
      << err;
  EXPECT_EQ(level.hud->weaponSprites, (std::vector<std::string>{"a", "b", "c"}));

  // A button bound to a routine by name with its delay, and the cutscene skip.
  UiHandler hideMap{level.hud, "HUD", "HideMap", {Value::Float(0.5)}};
  ASSERT_TRUE(hideMap.Invoke());
  // The map starts shown, so one run of the 0.5 s routine must have hidden it by 0.6 s.
  level.world.StepSeconds(0.6);
  EXPECT_FALSE(level.hud->mapCamVisible());
  level.world.StepSeconds(1.0);
  // The routine is looked up by this exact spelling, so correcting it in one place alone would
  // break the binding.
  UiHandler skip{level.hud, "HUD", "SkikCutScene", {}};
  ASSERT_TRUE(skip.Invoke());
  level.world.Step();
  EXPECT_GE(level.ClipPlays("click"), 2);
}

}  // namespace
}  // namespace kage
