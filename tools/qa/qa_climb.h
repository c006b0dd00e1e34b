#pragma once
// How the bot climbs: from the ground before a face it grabs what is above
// with the climb key and the stick pushed up, climbs on while the stick stays
// up, and pulls itself over a top edge with the key again. Only the stick and
// keys; it reads the hero's climbState and baseState to know where he hangs.

#include "tools/qa/qa_run.h"

namespace kage::qa {

// ClimbState values as the driver reports them.
enum class Climb { Climb = 0, Top = 1, Corner = 2, Wall = 3, Area = 4, Edge = 5, None = 6 };

class QaClimb {
 public:
  explicit QaClimb(QaRun& run) : run_(run) {}

  // Walks to `foot`, faces the wall at (wallX, wallZ) and climbs it to the
  // top: up to `grabs` reaches for the next ledge or face above, then the
  // pull-up over the top edge. Ends standing on top, or fails saying where
  // he hangs.
  void Scale(Waypoint foot, double wallX, double wallZ, int grabs = 3);

 private:
  Climb State();
  // Steps until the climb state is `want`; false after maxFrames.
  bool Until(Climb want, int maxFrames);

  QaRun& run_;
};

}  // namespace kage::qa
