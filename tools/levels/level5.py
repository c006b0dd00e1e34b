"""Story level 5: the temple quarter and its library.

Four captains keep the prayer hall and the library; the spell book lies on a
lectern at the back of the library, and the ring there wants nine guards
down of the ten on the way. The plaza at the gate is held by a swordsman on
patrol on its east half and two talkers back on its west, apart from him; the hall yard by two captains, a sitter and a
swordsman at the second gate; the library court by two captains and a
shielded guard before its door. Captains see 8 m and carry swords: shoot them
across their courts from the road. Stars at the start and in the hall yard
take the swordsmen before they close in; arrow bundles wait where a quiver
runs dry. Worshippers stroll before the east shrine, and the temple's
priest waits by the road in the hall yard: he blesses the hero with a shield
as he passes."""
from greybox import DARK_WOOD, GRAVEL, PATH, box, bench, barrels, building, crates, floor, ground, guard, hedge, \
    lantern, pickup, ring, tree, waypoints
from story_props import GOLD, enclosure, gate_wall, start_kit, townsfolk

CAPTAIN_RANGE = 8
ARMED_CADENCE = 4  # swordsmen strike every 4 to 6 s: time to answer one before the next


def library(name, x, z):
    """The library: a deep hall open to the south, shelves along its walls and
    the spell book on a lectern at the back."""
    shelves = [box("Shelf%s" % side, (sx, 1.2, 0.5), (0.5, 2.4, 6.0), DARK_WOOD)
               for side, sx in (("W", -3.6), ("E", 3.6))]
    return {"name": name, "position": [x, 0, z], "children": shelves + [
        box("Floor", (0, 0.1, 0), (9, 0.2, 9), [0.5, 0.36, 0.24, 1]),
        box("WallW", (-4.4, 1.8, 0), (0.3, 3.6, 9), [0.78, 0.74, 0.66, 1]),
        box("WallE", (4.4, 1.8, 0), (0.3, 3.6, 9), [0.78, 0.74, 0.66, 1]),
        box("WallN", (0, 1.8, 4.4), (9, 3.6, 0.3), [0.78, 0.74, 0.66, 1]),
        box("Roof", (0, 3.85, 0), (10, 0.5, 10), [0.3, 0.22, 0.3, 1]),
        box("RoofTop", (0, 4.4, 0), (6, 0.6, 6), [0.3, 0.22, 0.3, 1], collider=False),
        box("Lectern", (0, 0.6, 2.6), (0.7, 1.0, 0.5), DARK_WOOD),
        box("Book", (0, 1.16, 2.6), (0.5, 0.1, 0.36), [0.35, 0.1, 0.42, 1], collider=False),
        box("Clasp", (0, 1.22, 2.45), (0.1, 0.04, 0.06), GOLD, collider=False),
    ]}


def level5():
    name = "Level5"
    geo = [
        ground(150),
        floor("Road", 0, 36, 3, 84, PATH),
        floor("Yard", 0, 36, 36, 84, GRAVEL, y=0.005),
        enclosure(-20, -8, 20, 80),
        *gate_wall("GateWall1", 24, -20, 20),
        *gate_wall("GateWall2", 52, -20, 20),
        # The plaza: two shrines, crates and barrels for cover.
        building("ShrineW", -13, 10, 8, 8),
        building("ShrineE", 13, 13, 8, 10),
        crates("CratesPlaza", 6, 6, yaw=20),
        barrels("BarrelsPlaza", -7, 20),
        lantern("LanternGate1", -2.5, 2), lantern("LanternGate2", 2.5, 2),
        tree("TreePlazaW", -7, 4), tree("TreePlazaE", 9, 21, 0.9),
        # The hall yard: the prayer halls face each other across it.
        building("HallW", -14, 38, 8, 14, height=4.2),
        building("HallE", 14, 36, 8, 12, height=4.2),
        hedge("HedgeHallW", -5, 33, 4, 1.2), hedge("HedgeHallE", 5, 42, 4, 1.2),
        bench("BenchHall", 6, 29.7),
        lantern("LanternHall1", -2.5, 27), lantern("LanternHall2", 2.5, 27),
        # The library court.
        library("Library", 0, 73),
        hedge("HedgeLibW", -9, 60, 5, 1.2), hedge("HedgeLibE", 9, 62, 5, 1.2),
        crates("CratesLib", -12, 70, yaw=-15),
        lantern("LanternLib1", -3, 66), lantern("LanternLib2", 3, 66),
    ]
    wps = waypoints({"PlazaW": (-1, 19), "PlazaE": (9, 19)})
    guards = {"name": "Guards", "children": [
        guard("guard", "Guard_Patrol", (-1, 0, 19), 90, level=name, waypoints=("PlazaW", "PlazaE"),
              isDelayedRequired=True, atTargetWaitTime=2, hasWeapon=True, rangeDistance=5, hitDelayTime=ARMED_CADENCE),
        guard("guard", "Guard_TalkerA", (-8, 0, 12), 70, isTalking=True, rangeDistance=4, hitDelayTime=3),
        guard("guard", "Guard_TalkerB", (-6.6, 0, 12.5), 250, isTalking=True, rangeDistance=4, hitDelayTime=3),
        guard("captain", "Captain_HallWest", (-7, 0, 40), 90, rangeDistance=CAPTAIN_RANGE),
        guard("captain", "Captain_HallEast", (7, 0, 45), 270, rangeDistance=CAPTAIN_RANGE),
        guard("guard", "Guard_Bench", (6, 0, 30), 180, isSitting=True, rangeDistance=4),
        guard("guard", "Guard_GateB", (2.2, 0, 49), 180, hasWeapon=True, rangeDistance=5, hitDelayTime=ARMED_CADENCE),
        guard("captain", "Captain_LibraryWest", (-7, 0, 64), 90, rangeDistance=CAPTAIN_RANGE),
        guard("captain", "Captain_LibraryEast", (7, 0, 67), 270, rangeDistance=CAPTAIN_RANGE),
        guard("shield", "Guard_LibraryDoor", (0, 0, 64.5), 180, hasWeapon=True, rangeDistance=4,
              hitDelayTime=ARMED_CADENCE),
    ]}
    pickups = {"name": "Pickups", "children": [
        *start_kit(),
        pickup("arrows", "Arrows_Hall", -1.8, 30),
        pickup("surrikens", "Surrikens_Hall", 1.8, 44),
        pickup("arrows", "Arrows_Library", 1.8, 56),
    ]}
    town = townsfolk(name, {
        "ShrineWalk": ({"ShrineSouthW": (11, 3), "ShrineSouthE": (17, 3), "ShrineCorner": (18.5, 6)},
                       [("male", "Worshipper_Man", 12, 3), ("female", "Worshipper_Woman", 16, 4)]),
        # The priest keeps to the road's side by the hall yard's gate.
        "PriestWalk": ({"PriestGate": (3.2, 26.5), "PriestBench": (3.6, 29)}, [("priest", "Priest", 3.2, 26.5)]),
    })
    return {"name": name, "children": geo + [wps, guards, pickups, *town, ring(0, 73.8, y=0.2)]}
