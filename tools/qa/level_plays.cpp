// What the bot does in each level between the objective panel and the goal.
#include <fmt/format.h>

#include <string>

#include "tools/qa/qa_climb.h"
#include "tools/qa/qa_fight.h"
#include "tools/qa/qa_run.h"

namespace kage::qa {
namespace {

// Shurikens and arrows lie either side of the road at a level's start (story_props.start_kit).
void TakeStartKit(QaRun& run, const std::string& what) {
  run.Say(what);
  run.Walk({{1.8, 3.0}, {-1.8, 3.0}});
}

// The gate keepers stand in the gateway: shurikens for the first from the
// road before they close in, the sword for the second, then through the
// gate to the ring.
void Level0(QaRun& run) {
  QaFight fight(run);
  run.Say("up the road to the gate keepers");
  run.Walk({{0.0, 1.5}});
  run.Say("the gate keepers come at him", "03-fight.png");
  fight.StarDown(fight.GuardNamed("GateKeeper_West"));
  fight.CutDown(fight.GuardNamed("GateKeeper_East"));
  run.Say("through the gate to the ring");
  run.Walk({{0.0, 8.0}});
  run.EnterRing(0.0, 16.0);
}

// The captains watch the garden from the treasure house's terrace and see
// 10 m: take the arrows, cut down the patrol that crosses the alley's mouth,
// shoot both captains from the middle of the garden, then up to the key.
void Level1(QaRun& run) {
  QaFight fight(run);
  run.Say("arrows from beside the road");
  run.Walk({{-1.8, 4.0}});
  run.Walk({{0.0, 10.0}});
  fight.CutDown(fight.GuardNamed("Guard_Patrol"));
  run.Say("into the garden, out of the captains' sight");
  run.Walk({{0.0, 20.0}, {0.0, 29.0}});
  fight.ShootDown(fight.GuardNamed("Captain_West"));
  fight.ShootDown(fight.GuardNamed("Captain_East"));
  fight.Arm(Weapon::None);
  run.Say("up the terrace to the chest's key");
  run.Walk({{0.0, 35.0}});
  run.EnterRing(0.0, 42.6);
}

// Four captains keep the barracks lanes and hunt the hero once they see
// him (9 m): from the road, each is a long shot across his lane. The road's
// patrol goes down first; the bundles along the road keep the quiver full.
void Level2(QaRun& run) {
  QaFight fight(run);
  run.Say("arrows by the gate");
  run.Walk({{-1.8, 5.0}, {0.0, 12.0}});
  fight.CutDown(fight.GuardNamed("Guard_RoadPatrol"));
  run.Walk({{0.0, 18.0}});
  fight.ShootDown(fight.GuardNamed("Captain_Lane1"));
  run.Walk({{0.0, 27.0}});
  fight.ShootDown(fight.GuardNamed("Captain_Lane2"));
  fight.Arm(Weapon::None);
  run.Walk({{0.0, 45.0}});
  fight.ShootDown(fight.GuardNamed("Captain_Lane3"));
  fight.Arm(Weapon::None);
  run.Say("the north bundle, then the last captain");
  run.Walk({{0.0, 47.0}});
  fight.ShootDown(fight.GuardNamed("Captain_North"));
  fight.Arm(Weapon::None);
  run.EnterRing(0.0, 57.0);
}

// Three courts to the Royal's study and six kills wanted on the way. The
// shurikens by the start take the armed guards from beyond their sight; the
// rest fall to the sword, the shielded one too (stars glance off a shield).
void Level3(QaRun& run) {
  QaFight fight(run);
  TakeStartKit(run, "shurikens and arrows at the start");
  fight.CutDown(fight.GuardNamed("Guard_Stable"));
  run.Walk({{0.0, 12.0}});
  fight.CutDown(fight.GuardNamed("Guard_GateA_West"));
  fight.CutDown(fight.GuardNamed("Guard_GateA_East"));
  run.Say("through the first gate into the rock garden");
  run.Walk({{0.0, 24.0}});
  const std::string patrol = fight.GuardNamed("Guard_PondPatrol");
  fight.StarDown(patrol);
  fight.CutDown(fight.GuardNamed("Guard_Bench"));
  run.Walk({{0.0, 30.0}, {0.0, 40.0}});
  fight.StarDown(fight.GuardNamed("Guard_GateB"));
  run.Say("through the second gate to the study");
  run.Walk({{0.0, 50.0}});
  fight.StarDown(fight.GuardNamed("Guard_StudyEast"));
  fight.CutDown(fight.GuardNamed("Guard_StudyShield"));
  fight.Arm(Weapon::None);
  run.Say("the Royal's documents");
  run.EnterRing(0.0, 66.6);
}

// The Royal prison: the gate's talkers, the block's patrols, an arrow for
// the guard house's captain, the key's ring, the two before the cell, then
// he swings the cell's gate open, the prisoners run for the postern and he
// follows them to its ring.
void Level4(QaRun& run) {
  QaFight fight(run);
  TakeStartKit(run, "stars and arrows at the prison gate");
  fight.CutDown(fight.GuardNamed("Guard_GateWest"));
  fight.CutDown(fight.GuardNamed("Guard_GateEast"));
  run.Say("through the inner gate; an arrow for the guard house's captain from beyond his sight");
  run.Walk({{0.0, 18.0}, {0.0, 22.5}});
  fight.ShootDown(fight.GuardNamed("Captain_GuardHouse"));
  fight.Arm(Weapon::None);
  fight.StarDown(fight.GuardNamed("Guard_BlockPatrolA"));
  fight.CutDown(fight.GuardNamed("Guard_BlockPatrolB"));
  fight.CutDown(fight.GuardNamed("Guard_Bench"));
  fight.Arm(Weapon::None);
  run.Say("the cell's key at the guard house");
  run.Walk({{7.0, 29.0}});
  run.EnterChainRing("Ring_Key", "Ring_Cell");
  run.Walk({{0.0, 30.0}, {-7.0, 32.0}});
  // The two stand together and the shield takes stars: both by the sword.
  fight.CutDown(fight.GuardNamed("Guard_CellSouth"));
  fight.CutDown(fight.GuardNamed("Guard_CellNorth"));
  fight.Arm(Weapon::None);
  run.Say("before the cell, the prisoners call out");
  run.EnterChainRing("Ring_Cell", "Ring_Postern");
  run.Walk({{-10.9, 40.0}});
  if (run.Get(run.FindNamed("LockupGate").value("path", ""), "Door", "isGateOpen") != true)
    run.Fail("the cell's gate did not open");
  run.Say("the cell's gate swings open", "05-cell-gate.png");
  run.Walk({{-9.0, 42.0}});
  run.Step(150);  // the fright at the door, then the run
  run.Walk({{-9.0, 46.0}});
  run.Face(-14.0, 64.0);
  run.Say("the prisoners run for the postern", "06-prisoners.png");
  run.Walk({{-9.0, 48.0}, {-12.0, 56.0}});
  run.EnterRing(-14.0, 61.4);
}

// The temple quarter: ten guards, nine of them wanted. Stars for the
// swordsmen before they close in, the sword for the unarmed, an arrow for
// each captain from the road across his court, the shielded door guard by
// the sword, then into the library to the spell book.
void Level5(QaRun& run) {
  QaFight fight(run);
  TakeStartKit(run, "stars and arrows at the temple gate");
  fight.CutDown(fight.GuardNamed("Guard_TalkerA"));
  fight.CutDown(fight.GuardNamed("Guard_TalkerB"));
  fight.StarDown(fight.GuardNamed("Guard_Patrol"));
  run.Say("through the first gate into the hall yard");
  run.Walk({{0.0, 22.0}, {-1.8, 30.0}});
  fight.ShootDown(fight.GuardNamed("Captain_HallWest"));
  fight.ShootDown(fight.GuardNamed("Captain_HallEast"));
  fight.CutDown(fight.GuardNamed("Guard_Bench"));
  fight.Arm(Weapon::None);
  run.Walk({{1.8, 44.0}});
  fight.StarDown(fight.GuardNamed("Guard_GateB"));
  run.Say("through the second gate into the library court");
  run.Walk({{0.0, 50.0}, {1.8, 56.0}});
  fight.ShootDown(fight.GuardNamed("Captain_LibraryWest"));
  fight.ShootDown(fight.GuardNamed("Captain_LibraryEast"));
  fight.CutDown(fight.GuardNamed("Guard_LibraryDoor"));
  fight.Arm(Weapon::None);
  run.Say("the spell book");
  run.EnterRing(0.0, 73.8);
}

// The castle: ten star hits wanted, two on each captain on the gatehouse and
// the corner towers. Stars by the road, the courtyard patrol by the sword,
// then up the south wall beside the gate and round the wall walk: each
// captain from beyond his sight across to his tower top, each shielded guard
// on the walk by the sword; down into the courtyard from the west wall to
// the keep's door.
void Level6(QaRun& run) {
  QaFight fight(run);
  QaClimb climb(run);
  run.Say("stars by the road");
  run.Walk({{1.8, 3.0}, {0.0, 6.0}});
  run.Say("the castle ahead: in at the gate", "castle.png");
  run.Walk({{0.0, 10.0}, {0.0, 21.0}});
  fight.CutDown(fight.GuardNamed("Guard_YardPatrol"));
  fight.Arm(Weapon::None);
  climb.Scale({8.0, 18.8}, 8.0, 18.0);
  run.Walk({{8.0, 16.0}});
  fight.StarFromHere(fight.GuardNamed("Captain_Gate"));
  run.Walk({{12.0, 16.0}});
  fight.StarFromHere(fight.GuardNamed("Captain_TowerSE"));
  run.Say("north along the east walk");
  run.Walk({{15.5, 16.5}, {16.0, 24.0}});
  fight.CutDown(fight.GuardNamed("Guard_WalkEast"));
  fight.Arm(Weapon::None);
  run.Walk({{16.0, 44.0}});
  fight.StarFromHere(fight.GuardNamed("Captain_TowerNE"));
  run.Say("west along the north walk, past the stars there");
  run.Walk({{15.5, 47.8}, {10.0, 48.0}, {7.0, 48.0}});
  fight.CutDown(fight.GuardNamed("Guard_WalkNorth"));
  fight.Arm(Weapon::None);
  run.Walk({{-12.0, 48.0}});
  fight.StarFromHere(fight.GuardNamed("Captain_TowerNW"));
  run.Say("south along the west walk");
  run.Walk({{-15.5, 47.5}, {-16.0, 41.0}});
  fight.CutDown(fight.GuardNamed("Guard_WalkWest"));
  fight.Arm(Weapon::None);
  run.Walk({{-16.0, 20.0}});
  fight.StarFromHere(fight.GuardNamed("Captain_TowerSW"));
  run.Say("down into the courtyard where the west wall is climbed", "drop.png");
  run.Walk({{-16.0, 26.0}});
  run.steer().WalkTo(-11.0, 26.0, 0.5, 600);
  for (int f = 0; f < 600 && run.HeroInt("baseState") != 0; ++f) run.Step(1);
  run.Say("to the keep's door");
  run.Walk({{-6.0, 27.0}, {0.0, 29.0}});
  run.EnterRing(0.0, 31.6);
}

// The royal quarter: the King's four guards stand on the hall's roof and
// want an arrow each, shot level from the armoury's roof across the lane.
// Stars for the swordsmen on the way, the sword for the talkers at the gate;
// up the armoury's face, the arrows on its roof, four shots, then down into
// the lane and through the treasury's gate, past its shielded keeper, to the
// chest.
void Level7(QaRun& run) {
  QaFight fight(run);
  QaClimb climb(run);
  TakeStartKit(run, "stars and arrows at the gate of the royal quarter");
  fight.StarDown(fight.GuardNamed("Guard_Patrol"));
  fight.CutDown(fight.GuardNamed("Guard_TalkerA"));
  fight.CutDown(fight.GuardNamed("Guard_TalkerB"));
  fight.Arm(Weapon::None);
  run.Say("through the gate into the royal court");
  run.Walk({{0.0, 26.0}});
  fight.StarDown(fight.GuardNamed("Guard_Lane"));
  run.Say("to the armoury's face, out of the roof guards' sight");
  run.Walk({{-4.0, 32.0}});
  climb.Scale({-7.0, 38.55, 0.2}, -7.0, 39.0);
  run.Say("the arrows on the armoury's roof");
  run.Walk({{-7.0, 45.0}, {-5.9, 45.0, 0.2}});
  run.Say("the King's guards across the lane", "roof-guards.png");
  for (const char* guard : {"KingsGuard_LaneSouth", "KingsGuard_LaneNorth", "KingsGuard_TalkerA", "KingsGuard_TalkerB"})
    fight.ShootDown(fight.GuardNamed(guard));
  fight.Arm(Weapon::None);
  run.Say("down into the lane");
  run.Walk({{-2.0, 45.0}});
  run.Walk({{-1.0, 52.0}, {0.0, 56.0}});
  fight.CutDown(fight.GuardNamed("Guard_Treasury"));
  fight.Arm(Weapon::None);
  run.Say("the treasure chest");
  run.EnterRing(0.0, 65.4);
}

// The moated keep: four rings to the treasure chest, each shown by the one
// before. The bailey's patrol by the stars and its talkers by the sword, out
// along the jetty to the first ring, across the moat to the landing steps
// (the drawbridge is up: he swims), the keep's guards on the way to the
// well, an arrow for the captain there, then up the terrace to the chest.
void Level8(QaRun& run) {
  QaFight fight(run);
  TakeStartKit(run, "stars and arrows at the bailey gate");
  fight.StarDown(fight.GuardNamed("Guard_BaileyPatrol"));
  fight.CutDown(fight.GuardNamed("Guard_TalkerA"));
  fight.CutDown(fight.GuardNamed("Guard_TalkerB"));
  run.Say("out along the jetty to the first ring");
  run.Walk({{0.0, 18.0}});
  run.EnterChainRing("Ring_Jetty", "Ring_Landing");
  run.Face(8.5, 34.8);
  run.Say("from the jetty the landing ring shows across the water", "05-next-ring.png");
  run.Say("off the jetty into the moat, swimming for the landing steps");
  run.Walk({{0.0, 26.5}, {5.0, 27.5}});
  run.Say("swimming", "06-swim.png");
  run.Walk({{8.5, 28.5}});
  run.Say("up the landing steps", "07-steps.png");
  run.Walk({{8.5, 33.0}});
  run.EnterChainRing("Ring_Landing", "Ring_Well");
  fight.CutDown(fight.GuardNamed("Guard_Landing"));
  fight.StarDown(fight.GuardNamed("Guard_YardPatrol"));
  fight.CutDown(fight.GuardNamed("Guard_Bench"));
  run.Say("across the yard to the well garden");
  run.Walk({{0.0, 44.0}});
  fight.ShootDown(fight.GuardNamed("Captain_Well"));
  fight.Arm(Weapon::None);
  run.Walk({{-6.0, 48.0}});
  run.EnterChainRing("Ring_Well", "Ring_Chest");
  run.Say("to the treasure house's terrace");
  run.Walk({{-3.0, 54.0}, {0.0, 58.0}});
  fight.StarDown(fight.GuardNamed("Guard_TerraceEast"));
  fight.CutDown(fight.GuardNamed("Guard_TerraceWest"));
  fight.Arm(Weapon::None);
  run.Walk({{0.0, 64.0}});
  run.Face(0.0, 73.9);
  run.Say("up the ramp to the treasure chest", "08-chest.png");
  run.Walk({{0.0, 68.0}});
  run.EnterRing(0.0, 73.9);
}

// A wave fight, by the sword: the guards the wave has sent come first, the
// nearest of them; then he goes to those still waiting in their pens (an
// arrow or a star from the sand mostly meets a pen's wall). The wave's next
// tick after the last completes the level.
void FightTheWave(QaRun& run) {
  QaFight fight(run);
  TakeStartKit(run, "stars and arrows inside the gate");
  for (int round = 0; round < 40; ++round) {
    std::string next;
    bool nextComing = false;  // the chosen one is on his way
    double best = 1e9;
    for (const std::string& g : fight.Guards()) {
      if (fight.Dead(g)) continue;
      const bool coming = fight.Coming(g);
      const double d = fight.DistanceTo(g);
      // Those on their way come first, whatever the distance.
      if ((coming && !nextComing) || (coming == nextComing && d < best)) {
        best = d;
        next = g;
        nextComing = coming;
      }
    }
    if (next.empty()) {
      run.Say("the wave is down");
      return;
    }
    run.Say("the wave: " + next.substr(next.rfind('/') + 1));
    fight.CutDown(next);
  }
  run.Fail("the wave never ended");
}

}  // namespace

void PlayLevel(QaRun& run, int level) {
  switch (level) {
    case 0:
      Level0(run);
      return;
    case 1:
      Level1(run);
      return;
    case 2:
      Level2(run);
      return;
    case 3:
      Level3(run);
      return;
    case 4:
      Level4(run);
      return;
    case 5:
      Level5(run);
      return;
    case 6:
      Level6(run);
      return;
    case 7:
      Level7(run);
      return;
    case 8:
      Level8(run);
      return;
    case 9:
      run.Say("the King's arena: guards and gladiators, one at a time");
      FightTheWave(run);
      return;
    default:
      run.Fail(fmt::format("the bot has no play for level {}", level));
  }
}

void PlayChallenge(QaRun& run) {
  run.Say("the arena: they come one at a time");
  FightTheWave(run);
}

}  // namespace kage::qa
