// What the bot does in each level between the objective panel and the goal.
#include <fmt/format.h>

#include "tools/qa/qa_run.h"

namespace kage::qa {
namespace {

void Level0(QaRun& run) {
  run.Say("walking through the gate to the ring");
  run.Walk({{0.0, 6.0}});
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
