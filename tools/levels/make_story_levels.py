#!/usr/bin/env python3
"""Writes the story levels 1 to 9 (assets/templates/gameplay/level_N.json) and the
challenges' arenas (challenge_N.json).
Run from the repository root after editing a layout below.

Every level starts with the hero at the origin facing north (+Z); the goal
ring is where the objective ends. Guards spot the hero nearer than their
range (captains farther than foot soldiers); the layouts give each objective
its routes, its cover and its sight lines."""
from greybox import (DARK_STONE, GRAVEL, PATH, SAND, STONE, bench, barrels, box, building,
                     crates, floor, ground, guard, hedge, lantern, pickup, ring, tree, waypoints, write)
from arenas import challenge, level9
from level4 import level4
from level5 import level5
from level6 import level6
from level7 import level7
from level8 import level8
from story_props import chest, enclosure, gate_wall, key_on_stand, pavilion, start_kit, terrace, townsfolk

# --- Level 1: the captains' garden -----------------------------------------
# Two captains keep watch on the treasure house's terrace, the chest's key
# between them. They see far (10 m) and raise the alarm at once: the hero
# must shoot them from the garden. Foot soldiers patrol, talk and sit in the
# garden; hedges and crates give cover on the way.
L1_CAPTAIN_RANGE = 10


def level1():
    name = "Level1"
    t = 0.8  # terrace height: a captain on it stands in the path of a level arrow
    geo = [
        ground(140),
        floor("Road", 0, 16, 3, 48, PATH),
        floor("Garden", 0, 24, 40, 24, SAND, y=0.005),
        enclosure(-24, -8, 24, 58),
        building("StoreWest", -9.5, 2, 8, 12, door="north"),
        building("StoreEast", 9.5, 2, 8, 12, door="north"),
        crates("CratesAlley", 3.2, 9),
        barrels("BarrelsAlley", -4.2, 8.5),
        hedge("HedgeWest", -7, 18, 7, 1.2),
        hedge("HedgeEast", 7.5, 23, 7, 1.2),
        hedge("HedgeNorthWest", -9, 31, 6, 1.2),
        crates("CratesGarden", 10, 31, yaw=15),
        bench("BenchEast", 16, 27.2, yaw=0),
        tree("TreeWest", -18, 16, 1.1), tree("TreeEast", 19, 18), tree("TreeNorth", -19, 34, 0.9),
        tree("TreeSouthEast", 17, 36, 1.05),
        lantern("LanternRoadW", -2.2, 12), lantern("LanternRoadE", 2.2, 12),
        lantern("LanternTalk", -14.5, 24.5),
        terrace("Terrace", 0, 42, 24, 8, t),
        building("TreasureHouse", 0, 51, 16, 7, height=4.5, door="south"),
        chest("Chest", 3, t, 44.5, yaw=-15),
        key_on_stand("KeyStand", 0, t, 44),
    ]
    wps = waypoints({"PatrolWest": (-14, 14), "PatrolEast": (14, 14)})
    guards = {"name": "Guards", "children": [
        guard("guard", "Guard_Patrol", (-14, 0, 14), 90, level=name, waypoints=("PatrolWest", "PatrolEast"),
              isDelayedRequired=True, atTargetWaitTime=3, rangeDistance=4),
        guard("guard", "Guard_TalkerA", (-15.2, 0, 26.2), 60, isTalking=True),
        guard("guard", "Guard_TalkerB", (-13.6, 0, 27.1), 240, isTalking=True),
        guard("guard", "Guard_Sitting", (16, 0, 27.5), 180, isSitting=True),
        guard("captain", "Captain_West", (-7, t, 41.5), 180, rangeDistance=L1_CAPTAIN_RANGE, isLevelFailWhenCaught=True),
        guard("captain", "Captain_East", (7, t, 41.5), 180, rangeDistance=L1_CAPTAIN_RANGE, isLevelFailWhenCaught=True),
    ]}
    pickups = {"name": "Pickups", "children": [
        pickup("arrows", "Arrows_Start", -1.8, 4),
        pickup("surrikens", "Surrikens_Start", 1.8, 4),
        pickup("arrows", "Arrows_Garden", 8.5, 20.5),
    ]}
    # A gardener and a maid in the garden's quiet north-east corner, behind the
    # terrace's east end: out of the captains' line of fire and off every patrol.
    town = townsfolk(name, {"GardenCornerWalk": (
        {"RoseBed": (15, 39.5), "EastWall": (21, 41), "NorthCorner": (21, 52), "HouseSide": (15, 51)},
        [("male", "Gardener", 15.5, 40), ("female", "Maid", 20.5, 51)])})
    return {"name": name, "children": geo + [wps, guards, pickups, *town, ring(0, 44.2 - 1.6, y=t)]}


# --- Level 2: the barracks' captains ----------------------------------------
# Four captains guard the barracks lanes, each with soldiers about him; a
# shielded guard stands by the third, so arrows spent on him are lost. Arrow
# bundles lie along the road where a quiver runs dry. Captains that see the
# hero hunt him for good: shoot them across the lanes before they do.
L2_CAPTAIN_RANGE = 9


def level2():
    name = "Level2"
    geo = [
        ground(150),
        floor("Road", 0, 30, 4, 64, PATH),
        floor("Yard", 0, 32, 52, 60, GRAVEL, y=0.005),
        enclosure(-28, -8, 28, 68),
        # Barracks in two rows with lanes between them running east and west.
        building("BarracksSW", -17, 8, 14, 7),
        building("BarracksSE", 17, 8, 14, 7),
        building("BarracksW", -19, 32, 12, 8),
        building("BarracksE", 19, 38, 12, 8),
        building("BarracksNW", -17, 58, 14, 7),
        building("BarracksNE", 17, 60, 12, 6),
        building("Armoury", 0, 62, 10, 6, height=4.2, door="south"),
        crates("CratesRoad", 4, 16, yaw=10),
        barrels("BarrelsRoad", -4.5, 24),
        crates("CratesMid", -4, 40, yaw=-20),
        hedge("HedgeEast", 6, 47, 5, 1.2),
        barrels("BarrelsNorth", 5, 53),
        bench("BenchFire", 10.5, 44.5, yaw=0),
        box("Firepit", (10.5, 0.15, 46), (1.0, 0.3, 1.0), DARK_STONE),
        lantern("LanternGate1", -3, 2), lantern("LanternGate2", 3, 2),
        lantern("LanternNorth1", -3, 56), lantern("LanternNorth2", 3, 56),
        box("TargetStand", (-6, 0.9, 50), (0.2, 1.8, 1.2), [0.86, 0.76, 0.45, 1]),
    ]
    wps = waypoints({"RoadSouth": (2.5, 20), "RoadNorth": (2.5, 36), "LaneW": (-10, 44), "LaneE": (10, 30)})
    guards = {"name": "Guards", "children": [
        guard("captain", "Captain_Lane1", (-13, 0, 18), 90, rangeDistance=L2_CAPTAIN_RANGE,
              isAlwaysFollowAfterTracking=True),
        guard("captain", "Captain_Lane2", (13, 0, 27), 270, rangeDistance=L2_CAPTAIN_RANGE,
              isAlwaysFollowAfterTracking=True),
        guard("captain", "Captain_Lane3", (-13, 0, 45), 90, rangeDistance=L2_CAPTAIN_RANGE,
              isAlwaysFollowAfterTracking=True),
        guard("captain", "Captain_North", (11, 0, 53), 225, rangeDistance=L2_CAPTAIN_RANGE,
              isAlwaysFollowAfterTracking=True),
        guard("shield", "Guard_Shield", (-12, 0, 43.2), 90, hasWeapon=True),
        # Unarmed: the level's danger is its captains, not a swordsman on the road.
        guard("guard", "Guard_RoadPatrol", (2.5, 0, 20), 0, level=name, waypoints=("RoadSouth", "RoadNorth"),
              isDelayedRequired=True, atTargetWaitTime=2, rangeDistance=4),
        guard("guard", "Guard_Sitting", (10.5, 0, 44.7), 180, isSitting=True),
        guard("guard", "Guard_TalkerA", (-16, 0, 22.5), 90, isTalking=True),
        guard("guard", "Guard_TalkerB", (-14.6, 0, 22.9), 270, isTalking=True),
    ]}
    pickups = {"name": "Pickups", "children": [
        pickup("arrows", "Arrows_Gate", -1.8, 5),
        pickup("arrows", "Arrows_Crates", 5.5, 18.5),
        pickup("arrows", "Arrows_Barrels", -6, 26),
        pickup("arrows", "Arrows_North", 0, 47),
        pickup("surrikens", "Surrikens_Gate", 1.8, 5),
    ]}
    # A cook and a washerwoman between the south-east barracks and the east
    # lane, where no captain is shot at and no patrol walks.
    town = townsfolk(name, {"BarracksYardWalk": (
        {"BarracksDoor": (14, 13.5), "WashLine": (22.5, 13.5), "LaneCorner": (22.5, 19.5), "YardMiddle": (15, 19.5)},
        [("male", "Cook", 14.5, 14), ("female", "Washerwoman", 22, 19)])})
    return {"name": name, "children": geo + [wps, guards, pickups, *town, ring(0, 57)]}


# --- Level 3: the Royal's documents -----------------------------------------
# Three courts one behind the other, each gate kept. The documents lie in the
# study pavilion at the back of the last court; the way there goes past at
# least six guards, and the objective wants six of them dead.
# The armed guards of level 3 come in pairs and threes: a slower cadence
# leaves a player time to answer one before the next blow lands.
L3_ARMED_CADENCE = 4


def level3():
    name = "Level3"
    geo = [
        ground(150),
        floor("Road", 0, 34, 3, 72, PATH),
        enclosure(-18, -8, 18, 76),
        *gate_wall("GateWall1", 22, -18, 18),
        *gate_wall("GateWall2", 48, -18, 18),
        # Court A: a stable yard.
        building("Stable", -11, 8, 9, 10, door="south"),
        crates("CratesA", 6, 10, yaw=30),
        barrels("BarrelsA", 9, 16),
        tree("TreeA1", 12, 4), tree("TreeA2", -13, 18, 0.9),
        # Court B: a rock garden with a pond; the patrol walks round it.
        box("Pond", (0, 0.02, 35), (8, 0.04, 6), [0.25, 0.42, 0.55, 1], collider=False),
        box("RockW", (-5.5, 0.6, 33), (1.6, 1.2, 1.4), STONE),
        box("RockE", (5.2, 0.45, 38), (1.2, 0.9, 1.6), STONE),
        hedge("HedgeB1", -11, 30, 6, 1.2), hedge("HedgeB2", 11, 41, 6, 1.2),
        bench("BenchB", 12, 27.3),
        lantern("LanternB1", -2.5, 25), lantern("LanternB2", 2.5, 25),
        tree("TreeB1", -14, 42, 1.1), tree("TreeB2", 14, 32),
        # Court C: the study.
        pavilion("Study", 0, 68),
        hedge("HedgeC1", -8, 58, 5, 1.2), hedge("HedgeC2", 8, 58, 5, 1.2),
        lantern("LanternC1", -4, 63), lantern("LanternC2", 4, 63),
    ]
    wps = waypoints({"PondSW": (-6.5, 30), "PondSE": (6.5, 30), "PondNE": (7.5, 40.5), "PondNW": (-7.5, 40.5)})
    guards = {"name": "Guards", "children": [
        guard("guard", "Guard_GateA_West", (-1.4, 0, 20.5), 160, isTalking=True, rangeDistance=5),
        guard("guard", "Guard_GateA_East", (1.4, 0, 20.5), 200, isTalking=True, rangeDistance=5),
        guard("guard", "Guard_Stable", (-6, 0, 6), 120, rangeDistance=4),
        guard("guard", "Guard_PondPatrol", (-6.5, 0, 30), 90, level=name,
              waypoints=("PondSW", "PondSE", "PondNE", "PondNW"), hasWeapon=True, rangeDistance=5,
              hitDelayTime=L3_ARMED_CADENCE),
        guard("guard", "Guard_Bench", (12, 0, 27.5), 180, isSitting=True, rangeDistance=4),
        guard("guard", "Guard_GateB", (2.4, 0, 46), 180, hasWeapon=True, rangeDistance=5, hitDelayTime=L3_ARMED_CADENCE),
        guard("shield", "Guard_StudyShield", (-2, 0, 61), 180, hasWeapon=True, rangeDistance=5,
              hitDelayTime=L3_ARMED_CADENCE),
        guard("guard", "Guard_StudyEast", (2.5, 0, 61.5), 180, hasWeapon=True, rangeDistance=5,
              hitDelayTime=L3_ARMED_CADENCE),
    ]}
    pickups = {"name": "Pickups", "children": [
        *start_kit(),
        pickup("surrikens", "Surrikens_Pond", -3, 44),
        pickup("arrows", "Arrows_CourtC", 10, 52),
    ]}
    # A stable hand and a maid about the stable yard's east side, clear of the road.
    town = townsfolk(name, {"StableYardWalk": ({"YardWest": (11, 7), "YardEast": (15.5, 7), "YardNorth": (15.5, 12)},
                                               [("male", "StableHand", 11.5, 7), ("female", "Maid", 15.5, 11)])})
    return {"name": name, "children": geo + [wps, guards, pickups, *town, ring(0, 66.6, y=0.2)]}


HEADER = """// Generated by tools/levels/make_story_levels.py; edit that and run it again.
// %s; the hero starts at the origin facing north (+Z).
"""


def main():
    for i, make in ((1, level1), (2, level2), (3, level3), (4, level4), (5, level5), (6, level6), (7, level7),
                    (8, level8), (9, level9)):
        write("assets/templates/gameplay/level_%d.json" % i, HEADER % ("Story level %d" % i), make())
    for d in range(3):
        write("assets/templates/gameplay/challenge_%d.json" % d, HEADER % ("Challenge %d" % d), challenge(d))


if __name__ == "__main__":
    main()
