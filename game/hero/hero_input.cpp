// The hero's controls: the on-screen stick and the virtual buttons that the
// on-screen buttons, the bound keys and the gamepad raise. Only buttons are
// read, never keys by name, so every control can be remapped. Every flag is
// rewritten each physics step in play.
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/ui/touch_stick.h"
#include "game/hero/hero_ctrl.h"

namespace kage {

void HeroCtrl::SampleInput() {
  if (TouchStick* stick = leftStick.Get()) {
    h = stick->GetAxis("Horizontal");
    v = stick->GetAxis("Vertical");
  } else {
    h = v = 0.0f;
  }
  in.doJumpDown = Input::GetButtonDown("Jump");
  in.doAtk1Down = Input::GetButtonDown("Punch");
  in.doAtk1 = Input::GetButton("Punch");
  in.doAtk2Down = Input::GetButtonDown("Kick");
  in.doAtk2 = Input::GetButton("Kick");
  in.doCombat = Input::GetButtonDown("SelectWeapon");
  in.doClimb = Input::GetButtonDown("Climb");
  in.doWalk = Input::GetButtonDown("Walk");
  in.doThrow = Input::GetButtonDown("Throw");
  // The camera request is read after the frame's updates: a later physics
  // step of the same frame must not drop it.
  if (camRequestFrame != Time::frameCount) in.changeCamState = false;
  camRequestFrame = Time::frameCount;
  in.changeCamState = in.changeCamState || Input::GetButtonDown("CamControl");
  // The first step after a panel: a press latched under it (the pad's A that
  // dismissed the objective also raises "Jump") must not act in play.
  if (pressesStale) {
    pressesStale = false;
    HeroInput held;
    held.doAtk1 = in.doAtk1;
    held.doAtk2 = in.doAtk2;
    in = held;
  }
}

}  // namespace kage
