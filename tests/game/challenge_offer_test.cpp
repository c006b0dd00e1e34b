/*
 * Opens a level-completed panel for several levels and checks whether its challenge button shows,
 * then goes to the offer and back. Level and mode are statics in GameConstants, so they are reset
 * before each case and after the last.
 */
#include <gtest/gtest.h>

#include "fixtures/test_world.h"
#include "game/session/challenge_offer.h"
#include "game/session/game_constants.h"

namespace kage {
namespace {

using G = GameConstants;

TEST(ChallengeOfferTest, TheCompletedPanelOffersAChallengeOnlyAfterLevelsOneFourAndSeven) {
  struct Case {
    int level;
    bool inChallenge;
    bool offered;
  };
  const Case cases[] = {{0, false, false}, {1, false, true},  {2, false, false}, {4, false, true},
                        {7, false, true},  {8, false, false}, {1, true, false},  {0, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << (c.inChallenge ? " in a challenge" : ""));
    G::ResetForTests();
    G::currentLevel = c.level;
    G::isDungeonModeActivated = c.inChallenge;
    test::TestWorld w;
    GameObject* panel = w.Create("Completed");
    // Stays inactive until the component and its references are set, so opening it below finds the
    // button wired.
    panel->SetActive(false);
    GameObject* button = w.Create("ChallengeButton", panel->transform());
    GameObject* offer = w.Create("Challenge");
    offer->SetActive(false);
    auto* o = panel->AddComponent<ChallengeOffer>();
    o->offerButton = button;
    o->challengePanel = offer;

    panel->SetActive(true);  // the level's end opens the panel
    EXPECT_EQ(button->activeSelf(), c.offered);
    // Called even where the button is hidden, as the panel swap does not depend on the level.
    o->OfferChallenge();
    EXPECT_TRUE(offer->activeSelf());
    EXPECT_FALSE(panel->activeSelf());  // not showing through the offer
    o->ReturnFromOffer();
    EXPECT_TRUE(panel->activeSelf());
    // Reopening the panel must reach the same decision again.
    EXPECT_EQ(button->activeSelf(), c.offered);
  }
  G::ResetForTests();
}

}  // namespace
}  // namespace kage
