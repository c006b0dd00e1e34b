#include "alloc/training_hero.h"

#include <array>
#include <string>

#include "engine/assets/scene_loader.h"
#include "engine/core/scene_manager.h"
#include "engine/input/input_event.h"
#include "engine/input/input_system.h"
#include "game/hero/hero_ctrl.h"

namespace kage::test {

namespace {

// One line of the script: at its first frame the stick goes to (x, y) and the
// button, if any, is tapped; then it holds for `frames`.
struct Move {
  const char* button;
  float x, y;
  int frames;
};

constexpr std::array kScript{
    Move{nullptr, 0.0f, 1.0f, 60},    // walk ahead
    Move{nullptr, 0.0f, -1.0f, 60},   // and back
    Move{nullptr, 0.0f, 0.0f, 30},    // stand
    Move{"Jump", 0.0f, 0.0f, 90},     // jump and land
    Move{"Punch", 0.0f, 0.0f, 50},    //
    Move{"Kick", 0.0f, 0.0f, 50},     //
    Move{"Throw", 0.0f, 0.0f, 60},    // a shuriken
    Move{"SelectWeapon", 0, 0, 60},   // draw the sword
    Move{"Punch", 0.0f, 0.0f, 50},    // first slash
    Move{"Kick", 0.0f, 0.0f, 50},     // second slash
    Move{"SelectWeapon", 0, 0, 90},   // sword away, bow out
    Move{"Punch", 0.0f, 0.0f, 90},    // an arrow
    Move{"Punch", 0.0f, 0.0f, 90},    // another
    Move{"SelectWeapon", 0, 0, 120},  // the bow away: unarmed again
};

}  // namespace

TrainingHero::TrainingHero(bool withProjectiles) {
  SceneManager& sm = world_.world().sceneManager();
  sm.RegisterScene("Training", [](const std::string& n, int i, std::string& error) {
    return SceneLoader::LoadSceneFile(TestWorld::SourceDir() + "/assets/scenes/Training.json", n, i, error);
  });
  if (!sm.LoadSceneNow("Training")) return;
  world_.Step(2);
  GameObject* ninja = world_.scene().FindByPath("/Ninja");
  hero_ = ninja ? ninja->GetComponent<HeroCtrl>() : nullptr;
  if (hero_ && !withProjectiles) {
    hero_->Arrow.Reset();
    hero_->weapons.surrikens.Reset();
  }
}

TrainingHero::~TrainingHero() = default;

int TrainingHero::CycleFrames() {
  int n = 0;
  for (const Move& m : kScript) n += m.frames;
  return n;
}

void TrainingHero::Frame() {
  int at = static_cast<int>(frames_ % CycleFrames());
  if (at == 0) {
    hero_->maxArrowContains = 5;
    hero_->maxSurrikenContains = 5;
  }
  for (const Move& m : kScript) {
    if (at == 0) {
      InputSystem& in = world_.input();
      in.Queue({InputEvent::Kind::Stick, "", m.x, m.y, kSourceAutomation});
      if (m.button) in.Queue({InputEvent::Kind::ButtonDown, m.button, 0, 0, kSourceAutomation});
    } else if (at == 1 && m.button) {
      world_.input().Queue({InputEvent::Kind::ButtonUp, m.button, 0, 0, kSourceAutomation});
    }
    if (at < m.frames) break;
    at -= m.frames;
  }
  world_.Step();
  ++frames_;
}

void TrainingHero::Cycle() {
  for (int k = 0; k < CycleFrames(); ++k) Frame();
}

}  // namespace kage::test
