#include "tools/qa/qa_climb.h"

#include <fmt/format.h>

namespace kage::qa {
namespace {

constexpr int kBaseState = 0;
constexpr int kReachFrames = 240;   // a reach, or a wall face climbed hand over hand
constexpr int kPullUpFrames = 240;  // the pull-up clip and the step on to the top

}  // namespace

Climb QaClimb::State() { return static_cast<Climb>(run_.HeroInt("climbState")); }

bool QaClimb::Until(Climb want, int maxFrames) {
  for (int f = 0; f < maxFrames; ++f) {
    if (State() == want) return true;
    run_.Step(1);
  }
  return State() == want;
}

void QaClimb::Scale(Waypoint foot, double wallX, double wallZ, int grabs) {
  run_.Say(fmt::format("climbing the wall at ({:.1f}, {:.1f})", wallX, wallZ));
  run_.Walk({foot});
  run_.Face(wallX, wallZ);
  for (int grab = 0; grab < grabs; ++grab) {
    // Stick up with the key reaches above; held up, a wall face is climbed to its top.
    run_.Ask({{"cmd", "stick"}, {"x", 0}, {"y", 1}});
    run_.Tap("E", 1);
    const bool hangs = Until(Climb::Edge, kReachFrames);
    run_.Ask({{"cmd", "stick"}, {"x", 0}, {"y", 0}});
    if (!hangs) run_.Fail(fmt::format("reach {} found no ledge to hang from (climb state {})", grab + 1,
                                      static_cast<int>(State())));
    run_.Step(20);
    if (run_.Get("/Ninja", "HeroCtrl", "isTop") == true) {
      run_.Say("hanging from the top edge: pulling up", "climb-top.png");
      run_.Tap("E", 1);
      if (!Until(Climb::None, kPullUpFrames)) run_.Fail("the pull-up never finished");
      for (int f = 0; f < kPullUpFrames && run_.HeroInt("baseState") != kBaseState; ++f) run_.Step(1);
      if (run_.HeroInt("baseState") != kBaseState) run_.Fail("over the top but never back on his feet");
      run_.Step(20);
      run_.Say("on top of the wall");
      return;
    }
  }
  run_.Fail(fmt::format("{} reaches and still no top edge", grabs));
}

}  // namespace kage::qa
