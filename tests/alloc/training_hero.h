#pragma once
// The shipped training yard with its ninja doing his moves on a loop: walking
// there and back, jumping, punching and kicking, throwing a shuriken, drawing
// the sword and slashing, shooting arrows with the bow. One Frame() is one
// step of the script; the loop ends where it began (ammunition topped up,
// unarmed).
#include <cstdint>

#include "fixtures/game_fixtures.h"
#include "fixtures/test_world.h"

namespace kage {
class HeroCtrl;
}

namespace kage::test {

class TrainingHero {
 public:
  // withProjectiles false takes the arrow and shuriken templates away: the hero
  // does everything else, so what is counted is his own code, not the spawns.
  explicit TrainingHero(bool withProjectiles);
  ~TrainingHero();
  TrainingHero(const TrainingHero&) = delete;
  TrainingHero& operator=(const TrainingHero&) = delete;

  bool ready() const { return hero_ != nullptr; }
  HeroCtrl& hero() { return *hero_; }
  TestWorld& world() { return world_; }
  // Frames in one pass of the script.
  static int CycleFrames();
  void Frame();
  void Cycle();
  int64_t frames() const { return frames_; }

 private:
  SessionGuard session_;
  TestWorld world_;
  HeroCtrl* hero_ = nullptr;
  int64_t frames_ = 0;
};

}  // namespace kage::test
