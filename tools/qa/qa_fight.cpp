#include "tools/qa/qa_fight.h"

#include <fmt/format.h>

#include <cmath>
#include <numbers>

namespace kage::qa {
namespace {

using json = nlohmann::json;

// Close enough for a sword cut to reach: the sword is a 0.7 m blade on an arm.
constexpr double kSwordReach = 1.5;
// The arrow leaves a second after the press; then it flies for a few frames.
constexpr int kArrowFrames = 60 + 45;
constexpr double kAimDegrees = 0.6;
constexpr double kStarRange = 3.5;
// After the throw's clip, until a star has crossed a courtyard, or missed.
constexpr int kStarFrames = 50;
constexpr int kThrowFrames = 40;
constexpr double kDegrees = 180.0 / std::numbers::pi;
constexpr int kCombatState = 4;  // BaseState::Combat: a weapon drawn

// "/Level0/Guards/GateKeeper_West" -> "GateKeeper_West", for plain lines.
std::string Name(const std::string& path) { return path.substr(path.rfind('/') + 1); }

}  // namespace

std::vector<std::string> QaFight::Guards() {
  std::vector<std::string> paths;
  for (const json& p : run_.Ask({{"cmd", "find"}, {"tag", "Enemy"}}).value("paths", json::array()))
    paths.push_back(p.value("path", ""));
  return paths;
}

std::string QaFight::GuardNamed(const std::string& name) {
  const json paths = run_.Ask({{"cmd", "find"}, {"name", name}}).value("paths", json::array());
  if (paths.empty()) run_.Fail("no guard named " + name);
  return paths[0].value("path", "");
}

bool QaFight::Dead(const std::string& guard) { return run_.Get(guard, "EnemyAI", "isDied") == json(true); }

Waypoint QaFight::Where(const std::string& guard) {
  const json t = run_.Ask({{"cmd", "transform"}, {"path", guard}});
  if (!t.contains("position")) run_.Fail("no transform for " + guard);
  return {t["position"][0].get<double>(), t["position"][2].get<double>()};
}

double QaFight::DistanceTo(const std::string& guard) {
  const Waypoint g = Where(guard);
  const HeroPose h = run_.Hero();
  return std::hypot(g.x - h.x, g.z - h.z);
}

void QaFight::Arm(Weapon weapon) {
  for (int taps = 0; taps < 4; ++taps) {
    // A swim or a climb puts the weapon away and leaves it selected: drawn, he stands in combat.
    const bool inHand = weapon == Weapon::None || run_.HeroInt("baseState") == kCombatState;
    if (run_.HeroInt("weaponState") == static_cast<int>(weapon) && inHand) return;
    // A swap puts one weapon away before the next comes out.
    run_.Tap("C", 60);
  }
  run_.Fail(fmt::format("C never brought weapon {} into his hands", static_cast<int>(weapon)));
}

void QaFight::CutDown(const std::string& guard, int maxFrames) {
  run_.Say("cutting down " + Name(guard));
  Arm(Weapon::Sword);
  int frames = 0;
  bool close = false;
  while (!Dead(guard)) {
    if (frames > maxFrames) run_.Fail(fmt::format("{} still stands after {} frames of fighting", guard, maxFrames));
    const Waypoint g = Where(guard);
    if (DistanceTo(guard) > kSwordReach) {
      run_.steer().WalkTo(g.x, g.z, kSwordReach - 0.2, 10);
      frames += 10;
      continue;
    }
    TakeHealthPackIfOffered();
    if (!close) run_.Say("blades crossed with " + Name(guard), "fight-" + Name(guard) + ".png");
    close = true;
    run_.Face(g.x, g.z);
    // Held, the attack chains the combo; let go and pressed again, it starts the next one.
    run_.steer().Key("1", "press");
    run_.Step(12);
    run_.steer().Key("1", "release");
    run_.Step(1);
    frames += 16;
  }
  run_.Step(10);
  run_.Say(Name(guard) + " is down");
}

void QaFight::TakeHealthPackIfOffered() {
  if (!run_.FindNamed("HealthPackButton").value("active", false)) return;
  run_.Say(fmt::format("health {}: the health pack", run_.HeroInt("currentHealth")));
  run_.Tap("H", 2);
}

bool QaFight::Coming(const std::string& guard) {
  return run_.Get(guard, "EnemyAI", "isStartTracking") == json(true) ||
         run_.Get(guard, "EnemyAI", "isAlwaysTracking") == json(true);
}

void QaFight::Aim(const std::string& guard) {
  const Waypoint g = Where(guard);
  // A degree off is a quarter metre at 15 m: face again until he is truly on the line.
  for (int tries = 0; tries < 4; ++tries) {
    run_.Face(g.x, g.z);
    if (std::fabs(HeadingDiff(run_.steer().HeadingTo(g.x, g.z), run_.Hero().yaw)) < kAimDegrees) return;
  }
}

void QaFight::StarDown(const std::string& guard, int stars) {
  run_.Say(fmt::format("shurikens at {} from {:.1f} m", Name(guard), DistanceTo(guard)));
  Arm(Weapon::None);
  // A walking guard is a crossing target: close in until he has seen the
  // hero and runs straight at him, then throw down his line.
  for (int tries = 0; tries < 80 && !Coming(guard) && DistanceTo(guard) > kStarRange; ++tries) {
    const Waypoint g = Where(guard);
    run_.steer().WalkTo(g.x, g.z, kStarRange, 10);
  }
  Throw(guard, stars, 0);
}

void QaFight::StarFromHere(const std::string& guard, int stars) {
  run_.Say(fmt::format("shurikens at {} from here, {:.1f} m", Name(guard), DistanceTo(guard)));
  Arm(Weapon::None);
  // Far off, a star takes a while to get there: wait for it before the next.
  Throw(guard, stars, kStarFrames);
}

void QaFight::AimThrow(const std::string& guard) {
  // The star leaves the right hand and flies parallel to his heading: aim
  // that line, not his middle, at the guard. A quarter metre off is a miss
  // at ten metres.
  const HeroPose h = run_.Hero();
  const json hand = run_.Ask({{"cmd", "transform"}, {"path", "/Ninja/surrikenHandPosition"}});
  double side = 0.0;
  const double yaw = h.yaw / kDegrees;
  if (hand.contains("position"))
    side = (hand["position"][0].get<double>() - h.x) * std::cos(yaw) -
           (hand["position"][2].get<double>() - h.z) * std::sin(yaw);
  const Waypoint g = Where(guard);
  const double toward = std::atan2(g.x - h.x, g.z - h.z);
  const Waypoint aim{g.x - side * std::cos(toward), g.z + side * std::sin(toward)};
  for (int tries = 0; tries < 4; ++tries) {
    run_.Face(aim.x, aim.z);
    if (std::fabs(HeadingDiff(run_.steer().HeadingTo(aim.x, aim.z), run_.Hero().yaw)) < kAimDegrees) return;
  }
}

void QaFight::Throw(const std::string& guard, int stars, int flightFrames) {
  for (int star = 0; star < stars && !Dead(guard); ++star) {
    if (run_.HeroInt("maxSurrikenContains") <= 0) run_.Fail("out of shurikens");
    const json health = run_.Get(guard, "EnemyAI", "currentHealth");
    AimThrow(guard);
    // The throw's own clip runs 40 frames; a key pressed before it ends is lost.
    run_.Tap("G", kThrowFrames);
    if (star == 0) run_.Say("a star at " + Name(guard), "star-" + Name(guard) + ".png");
    const auto unhurt = [&] { return !Dead(guard) && run_.Get(guard, "EnemyAI", "currentHealth") == health; };
    for (int f = 0; f < flightFrames && unhurt(); ++f) run_.Step(1);
    if (flightFrames > 0 && unhurt()) run_.Say("missed " + Name(guard));
  }
  for (int f = 0; f < 30 && !Dead(guard); ++f) run_.Step(1);
  if (!Dead(guard)) run_.Fail(fmt::format("{} shurikens and {} still stands", stars, Name(guard)));
  run_.Say(Name(guard) + " is down by the shurikens");
}

void QaFight::ShootDown(const std::string& guard, int arrows) {
  run_.Say(fmt::format("shooting {} from {:.1f} m", Name(guard), DistanceTo(guard)));
  Arm(Weapon::Bow);
  for (int shot = 0; shot < arrows; ++shot) {
    if (run_.HeroInt("maxArrowContains") <= 0) run_.Fail("out of arrows");
    Aim(guard);
    run_.Tap("1", 40);
    if (shot == 0) run_.Say("arrow nocked at " + Name(guard), "shot-" + Name(guard) + ".png");
    for (int f = 0; f < kArrowFrames && !Dead(guard); ++f) run_.Step(1);
    if (Dead(guard)) {
      run_.Say(Name(guard) + " is down by the bow");
      return;
    }
    run_.Say("missed " + Name(guard));
  }
  run_.Fail(fmt::format("{} arrows and {} still stands", arrows, guard));
}

}  // namespace kage::qa
