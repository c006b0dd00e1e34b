#pragma once
// A level scene built in code with what the heads-up display touches: the
// sound manager, the hero (controller and body) and the HUD with its controls
// group, panels 0..8, story box, buttons, counters, health bar and minimap.
#include <string>
#include <vector>

#include "fixtures/test_world.h"

namespace kage {
class Button;
class Component;
class GameObject;
class HUD;
class HeroCtrl;
class Minimap;
class Rigidbody;
class Slider;
class SoundManager;
class Text;
}  // namespace kage

namespace kage::test {

struct HeroSetup {
  int arrows = 5;
  int shurikens = 5;
  int health = 100;
};

struct HudLevel {
  TestWorld world;
  SoundManager* sound = nullptr;
  HUD* hud = nullptr;
  GameObject* controls = nullptr;
  GameObject* container = nullptr;
  std::vector<GameObject*> panels;
  GameObject* story = nullptr;
  GameObject* storyExtra = nullptr;  // child 1 of the story box
  Text* objective = nullptr;
  Text* completed = nullptr;  // the completed panel's line
  Text* cutSceneText = nullptr;
  Button* nextLevel = nullptr;

  Button *showCam = nullptr, *weaponSwitch = nullptr, *selectWeapon = nullptr, *healthRefiller = nullptr;
  Button *climb = nullptr, *kick = nullptr, *punch = nullptr, *throwBtn = nullptr;
  Text *arrowCounter = nullptr, *surrikenCounter = nullptr;
  GameObject *arrowGroup = nullptr, *surrikenGroup = nullptr;
  Slider* healthBar = nullptr;
  Minimap* map = nullptr;

  HeroCtrl* hero = nullptr;
  Rigidbody* heroBody = nullptr;

  // The hero, when there is one, exists before the HUD's first frame finds him.
  explicit HudLevel(bool withHero = true, HeroSetup setup = {});
  void AddHero(HeroSetup setup = {});

  void PressBack(bool down);
  // Clips played on the music channel since the trace was last cleared.
  std::vector<std::string> MusicPlayed() const;
  // Plays of the named clip on any channel since the trace was last cleared.
  int ClipPlays(const std::string& clip) const;
  std::vector<int> ActivePanels() const;
};

// Whether a component's object is shown (activeSelf).
bool Shown(const Component* c);

}  // namespace kage::test
