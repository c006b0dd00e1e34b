#pragma once
// The main menu's priest: walks up to the hero, the menu's backdrop turns as
// he arrives, and he prays over him while his blessing effects appear.
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/math.h"

namespace kage {

class Animation;
class GameObject;
class MainMenus;
class Transform;

class PriestMenuController : public Behaviour {
 public:
  // Child of the main menu's object that holds its two backdrops (0 before, 1 after).
  static constexpr int kBackdropChild = 8;
  static constexpr float kPrayDistance = 1.0f;
  static constexpr float kBackdropDistance = 1.25f;

  PriestMenuController();

  Ref<Transform> target;
  float speed = 1.0f;  // metres per second
  Ref<MainMenus> mMainMenu;
  std::vector<Ref<GameObject>> animations;  // effect objects, shown in order
  bool isStopWalking = false;
  bool isBGVisible = false;

  Animation* animation() const;

  void Start() override;
  void Update() override;

 private:
  void Walk(const Vec3& to);
  void SwitchBackdrop();
  void ShowEffect(size_t index);
  Routine StartPriestingOnNinja();

  Ref<Animation> mAnimat;
};

}  // namespace kage
