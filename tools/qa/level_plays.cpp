// What the bot does in each level between the objective panel and the goal.
#include <fmt/format.h>

#include "tools/qa/qa_fight.h"
#include "tools/qa/qa_run.h"

namespace kage::qa {
namespace {

// The gate keepers stand in the gateway: draw, walk up and cut both down,
// then through the gate to the ring.
void Level0(QaRun& run) {
  QaFight fight(run);
  fight.Arm(Weapon::Sword);
  run.Say("up the road to the gate keepers");
  run.Walk({{0.0, 2.5}});
  run.Say("the gate keepers come at him", "03-fight.png");
  fight.CutDown(fight.GuardNamed("GateKeeper_West"));
  fight.CutDown(fight.GuardNamed("GateKeeper_East"));
  run.Say("through the gate to the ring");
  run.Walk({{0.0, 8.0}});
  run.EnterRing(0.0, 16.0);
}

}  // namespace

void PlayLevel(QaRun& run, int level) {
  switch (level) {
    case 0:
      Level0(run);
      return;
    default:
      run.Fail(fmt::format("the bot has no play for level {}", level));
  }
}

}  // namespace kage::qa
