// The hero's controls: the on-screen stick and buttons, with desktop keys
// beside them. Every flag is rewritten each physics step in play.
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
  in.doAtk1Down = Input::GetButtonDown("Punch") || Input::GetKeyDown("1");
  in.doAtk1 = Input::GetButton("Punch") || Input::GetKey("1");
  in.doAtk2Down = Input::GetButtonDown("Kick") || Input::GetKeyDown("2");
  in.doAtk2 = Input::GetButton("Kick") || Input::GetKey("2");
  in.doCombat = Input::GetButtonDown("SelectWeapon") || Input::GetKeyDown("C");
  in.doClimb = Input::GetButtonDown("Climb") || Input::GetKeyDown("E");
  in.doWalk = Input::GetKeyDown("X");
  in.doThrow = Input::GetButtonDown("Throw") || Input::GetKeyDown("G");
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
