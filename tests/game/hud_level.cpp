/*
 * Builds a level scene in code so that tests can drive the HUD without a scene file. The
 * constructor creates the objects parent first, hands the HUD its references and then runs one
 * frame, so everything starts already wired. Tests act through the stored pointers and PressBack,
 * and read the outcome from active flags and from the audio trace, which begins empty.
 */
#include "hud_level.h"

#include <memory>

#include "engine/audio/audio_trace.h"
#include "engine/core/scene.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/button.h"
#include "engine/ui/minimap.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "fixtures/game_fixtures.h"
#include "game/hero/hero_ctrl.h"
#include "game/session/hud.h"

namespace kage::test {

// Both the hero and the HUD's fields must be in place before the single Step at the end. Without a
// hero, hero and heroBody stay null until a test calls AddHero.
HudLevel::HudLevel(bool withHero, HeroSetup setup) {
  world.world().sceneManager().RegisterScene("Loading", [](const std::string& n, int index, std::string&) {
    return std::make_unique<Scene>(n, index);
  });
  sound = MakeSoundManager(world);
  if (withHero) AddHero(setup);

  GameObject* root = world.Create("HUD");
  root->tag = "HUD";
  controls = world.Create("Controls", root->transform());
  container = world.Create("Panels", root->transform());
  story = world.Create("StoryBox", root->transform());
  // Name and vector position agree, so panels[3] is Panel3. Each panel starts switched off, so an
  // index that ActivePanels reports was turned on after this loop.
  for (int k = 0; k <= 8; ++k) {
    panels.push_back(world.Create("Panel" + std::to_string(k), container->transform()));
    panels.back()->SetActive(false);
  }
  container->SetActive(false);
  objective = world.Create("ObjectiveText", panels[3]->transform())->AddComponent<Text>();
  nextLevel = world.Create("NextLevel", panels[0]->transform())->AddComponent<Button>();
  completed = world.Create("CompletedText", panels[0]->transform())->AddComponent<Text>();
  cutSceneText = world.Create("CutSceneText", story->transform())->AddComponent<Text>();
  storyExtra = world.Create("StoryPortrait", story->transform());

  Transform* c = controls->transform();
  auto button = [&](const char* name) { return world.Create(name, c)->AddComponent<Button>(); };
  showCam = button("MapButton");
  weaponSwitch = button("WeaponSwitch");
  selectWeapon = button("SelectWeapon");
  healthRefiller = button("HealthPack");
  climb = button("Climb");
  kick = button("Kick");
  punch = button("Punch");
  throwBtn = button("Throw");
  arrowGroup = world.Create("ArrowGroup", c);
  arrowCounter = world.Create("ArrowCounter", arrowGroup->transform())->AddComponent<Text>();
  surrikenGroup = world.Create("SurrikenGroup", c);
  surrikenCounter = world.Create("SurrikenCounter", surrikenGroup->transform())->AddComponent<Text>();
  // The HUD receives this profile object but not the slider inside it. Likewise it gets the two
  // counters but not the groups that hold them.
  GameObject* profile = world.Create("Profile", c);
  world.Create("Portrait", profile->transform());
  healthBar = world.Create("HealthBar", profile->transform())->AddComponent<Slider>();
  map = world.Create("Minimap", c)->AddComponent<Minimap>();

  hud = root->AddComponent<HUD>();
  hud->objectiveTxt = objective;
  hud->nextLevelBtn = nextLevel;
  hud->completedTxt = completed;
  hud->cutSceneTxt = cutSceneText;
  hud->showCamBtn = showCam;
  hud->weaponSwitchBtn = weaponSwitch;
  hud->selectWeaponBtn = selectWeapon;
  hud->healthRefillerBtn = healthRefiller;
  hud->climbBtn = climb;
  hud->kickBtn = kick;
  hud->punchBtn = punch;
  hud->throwBtn = throwBtn;
  hud->arrowCounter = arrowCounter;
  hud->surrikenCounter = surrikenCounter;
  hud->playerProfile = profile;
  hud->mMap = map;
  hud->mapCamBtnSprites = {"map", "map_off"};
  hud->weaponSprites = {"fist", "sword", "bow"};
  hud->movesSprites = {"slash", "slash2", "arrowshot", "foot", "fist"};
  world.Step();  // starts everything; the HUD finds the hero
  // Sounds from the first frame are dropped, so the play counts start with what the test causes.
  AudioTrace::Clear();
}

// A second call adds another Ninja and moves hero and heroBody to it; the earlier one stays in the
// scene.
void HudLevel::AddHero(HeroSetup setup) {
  GameObject* o = world.Create("Ninja");
  o->tag = "Player";
  heroBody = o->AddComponent<Rigidbody>();
  hero = o->AddComponent<HeroCtrl>();
  hero->maxArrowContains = setup.arrows;
  hero->maxSurrikenContains = setup.shurikens;
  hero->currentHealth = setup.health;
}

// Only queues the event, so a test must step the world before looking for its effect. A full tap
// is true, then false.
void HudLevel::PressBack(bool down) {
  world.input().Queue({down ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp, "Escape"});
}

// Peek leaves the trace in place, so asking twice gives the same list. Clips come out in play
// order with repeats kept.
std::vector<std::string> HudLevel::MusicPlayed() const {
  std::vector<std::string> out;
  for (const AudioEvent& e : AudioTrace::Peek())
    if (e.source == "/SoundManager/Music" && e.event == "play") out.push_back(e.clip);
  return out;
}

int HudLevel::ClipPlays(const std::string& clip) const {
  int n = 0;
  for (const AudioEvent& e : AudioTrace::Peek())
    if (e.event == "play" && e.clip == clip) ++n;
  return n;
}

// Reads each panel's own flag and ignores the container: with Panel3 on under a hidden container,
// the result is still {3}.
std::vector<int> HudLevel::ActivePanels() const {
  std::vector<int> out;
  for (int k = 0; k < static_cast<int>(panels.size()); ++k)
    if (panels[k]->activeSelf()) out.push_back(k);
  return out;
}

// A null component counts as not shown. Hidden parents are not considered.
bool Shown(const Component* c) { return c && c->gameObject()->activeSelf(); }

}  // namespace kage::test
