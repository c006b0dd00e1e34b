/*
 * Checks when a health pack is offered and what taking it does. HealthPackOffer watches the hero's
 * health, his death and the game state, and shows the healthRefiller panel; the HealthPack key
 * then refills him and closes it. Each case builds its own HudLevel, hides the panel and steps
 * once before setting the conditions under test, so a visible panel is the offer's doing.
 */
#include <gtest/gtest.h>

#include "engine/input/input_event.h"
#include "engine/ui/button.h"
#include "fixtures/game_fixtures.h"
#include "game/hero/hero_ctrl.h"
#include "game/session/game_constants.h"
#include "game/session/health_pack_offer.h"
#include "game/session/hud.h"
#include "hud_level.h"

namespace kage {
namespace {

using G = GameConstants;
using test::HudLevel;
using test::Shown;

class HealthPackOfferTest : public ::testing::Test {
 protected:
  test::SessionGuard session_;
};

// Offered at 35 % of full health or less, in play, to a living hero.
TEST_F(HealthPackOfferTest, OfferedOnceHealthFallsLowInPlay) {
  struct Case {
    int health;
    bool died;
    GameState state;
    bool offered;
  };
  // The limit is inclusive: 35 brings an offer and 36 does not. The last two rows have health low
  // enough and fail on death or on the paused state alone.
  const Case cases[] = {
      {100, false, GameState::GamePlay, false}, {36, false, GameState::GamePlay, false},
      {35, false, GameState::GamePlay, true},   {5, false, GameState::GamePlay, true},
      {5, true, GameState::GamePlay, false},    {5, false, GameState::LevelPaused, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "health " << c.health << (c.died ? ", dead" : "") << ", state "
                                    << static_cast<int>(c.state));
    HudLevel level;
    auto* offer = level.world.Create("Level")->AddComponent<HealthPackOffer>();
    level.healthRefiller->gameObject()->SetActive(false);
    level.world.Step();
    G::currentGameState = c.state;
    level.hero->currentHealth = c.health;
    level.hero->isDied = c.died;
    level.world.Step();
    EXPECT_EQ(offer->offers() > 0, c.offered);
    EXPECT_EQ(Shown(level.healthRefiller), c.offered);
  }
}

// Its key takes the pack; each later fall in health brings another offer
// while the level has packs left, and none after.
TEST_F(HealthPackOfferTest, TheKeyTakesThePackAsOftenAsTheLevelHasPacks) {
  for (int packs : {1, 3}) {
    SCOPED_TRACE(packs);
    HudLevel level;
    level.world.Create("Level")->AddComponent<HealthPackOffer>()->packs = packs;
    level.healthRefiller->gameObject()->SetActive(false);
    level.world.Step();
    G::currentGameState = GameState::GamePlay;
    level.hero->currentHealth = 50;
    level.world.input().Queue({InputEvent::Kind::ButtonDown, "HealthPack", 0, 0, kSourceAutomation});
    level.world.Step();
    // At 50 the hero is above the limit, so the press must neither heal him nor use up a pack.
    EXPECT_EQ(level.hero->currentHealth, 50);  // not offered: the key does nothing
    level.world.input().Queue({InputEvent::Kind::ButtonUp, "HealthPack", 0, 0, kSourceAutomation});

    // Runs one fall more than there are packs: with 3 packs, falls 0 to 2 bring an offer and fall
    // 3 must not.
    for (int fall = 0; fall <= packs; ++fall) {
      SCOPED_TRACE(fall);
      level.hero->currentHealth = 20;
      level.world.Step(3);
      ASSERT_EQ(Shown(level.healthRefiller), fall < packs);
      if (fall == packs) break;
      level.world.input().Queue({InputEvent::Kind::ButtonDown, "HealthPack", 0, 0, kSourceAutomation});
      level.world.Step();
      // Releases the key so that the next fall's ButtonDown is a fresh press.
      level.world.input().Queue({InputEvent::Kind::ButtonUp, "HealthPack", 0, 0, kSourceAutomation});
      level.world.Step();
      // Back at full health, the hero has to drop again before another offer is due, which the
      // next pass does by setting 20.
      EXPECT_EQ(level.hero->currentHealth, level.hero->getTotalHealth());
      EXPECT_FALSE(Shown(level.healthRefiller));
    }
  }
}

}  // namespace
}  // namespace kage
