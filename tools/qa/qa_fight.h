#pragma once
// How the bot fights: it walks up to a guard and cuts him down with the
// sword, or shoots him with the bow from where it stands. Only keys and the
// view; it reads the guard's transform and EnemyAI fields to aim and to know
// when he is down.
#include <string>
#include <vector>

#include "tools/qa/qa_run.h"

namespace kage::qa {

// WeaponState values as the driver reports them.
enum class Weapon { None = 0, Sword = 1, Bow = 2 };

class QaFight {
 public:
  explicit QaFight(QaRun& run) : run_(run) {}

  // Every guard of the level (tag "Enemy"), by path.
  std::vector<std::string> Guards();
  std::string GuardNamed(const std::string& name);
  bool Dead(const std::string& guard);
  // He has seen the hero (or been struck) and is after him.
  bool Coming(const std::string& guard);
  Waypoint Where(const std::string& guard);
  double DistanceTo(const std::string& guard);

  // C cycles none, sword, bow; this taps it until `weapon` is in hand.
  void Arm(Weapon weapon);
  // Closes in and slashes until the guard is dead.
  void CutDown(const std::string& guard, int maxFrames = 2400);
  // Shoots from here until the guard is dead, at most `arrows` arrows.
  void ShootDown(const std::string& guard, int arrows = 3);
  // Closes in on a guard that walks, then throws shurikens until he is dead, at most `stars`.
  void StarDown(const std::string& guard, int stars = 4);
  // Throws shurikens from where he stands until the guard is dead, at most
  // `stars`: for one he cannot walk up to, as on a tower top.
  void StarFromHere(const std::string& guard, int stars = 4);

 private:
  // Turns him until he faces the guard within a fraction of a degree.
  void Aim(const std::string& guard);
  // Turns him so that the line his throwing hand throws along runs through the guard.
  void AimThrow(const std::string& guard);
  // Each star waits up to flightFrames after its clip to see it strike.
  void Throw(const std::string& guard, int stars, int flightFrames);
  // Presses the health pack's key once the display offers it.
  void TakeHealthPackIfOffered();

  QaRun& run_;
};

}  // namespace kage::qa
