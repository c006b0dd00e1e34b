"""Story level 4: the Royal prison.

The Royal's guards hold a walled prison yard. Two talk at the outer gate;
inside, two patrol round the prison block, a captain and a sitter keep the
guard house where the cell's key hangs, and two stand before the cell. A
chain of rings leads the way: the key at the guard house, then the cell,
whose gate the hero swings open (the prisoners run for the postern), then
the postern in the north wall, which ends the level. Cover: crates at the
gate, the block's corners, barrels by the guard house."""
from greybox import DARK_STONE, DARK_WOOD, GRAVEL, PATH, STONE, barrels, bench, box, building, crates, \
    floor, ground, guard, lantern, pickup, template, tree, waypoints
from story_props import chain_ring, enclosure, gate_wall, key_on_stand, start_kit

NAME = "Level4"
CAPTAIN_RANGE = 8
ARMED_CADENCE = 4  # swordsmen strike every 4 to 6 s
IRON = [0.2, 0.2, 0.22, 1]

# The enclosure: the start road comes in through the south gate; the
# prisoners leave by the postern in the north wall.
X0, X1, Z0, Z1 = -22, 22, -8, 64
POSTERN_X, POSTERN_W = -14, 3.0
# The cell: against the west wall's inner side, barred on its east face.
CELL_X0, CELL_X1, CELL_Z0, CELL_Z1 = -18.5, -12.0, 35.0, 45.0
CELL_Z = (CELL_Z0 + CELL_Z1) / 2
GATE_W = 2.0


def iron_bars(width, height):
    """Posts 0.4 m apart across a width, for a barred face."""
    n = int(width / 0.4)
    return [{"name": "Bar%d" % i, "position": [0, height / 2, -width / 2 + (i + 0.5) * width / n], "components": [
        {"type": "MeshRenderer", "primitive": 0, "size": [0.07, height, 0.07], "color": IRON}]} for i in range(n)]


def cell():
    """Stone on three sides, iron bars on the east face and the barred gate in
    their middle. The gate is the "LockupGate" trigger: it swings open when the
    hero walks into it (its key hangs at the guard house)."""
    h = 3.0
    depth = CELL_Z1 - CELL_Z0
    x0, x1 = CELL_X0, CELL_X1
    parts = [
        box("WallSouth", ((x0 + x1) / 2, h / 2, CELL_Z0), (x1 - x0, h, 0.5), STONE),
        box("WallNorth", ((x0 + x1) / 2, h / 2, CELL_Z1), (x1 - x0, h, 0.5), STONE),
        box("WallBack", (x0, h / 2, CELL_Z), (0.5, h, depth), STONE),
        box("Roof", ((x0 + x1) / 2, h + 0.2, CELL_Z), (x1 - x0 + 0.8, 0.4, depth + 0.8), DARK_STONE),
        box("Straw", ((x0 + x1) / 2 - 1, 0.03, CELL_Z), (3, 0.06, 6), [0.8, 0.7, 0.42, 1], collider=False),
    ]
    # The bars either side of the gate: one solid collider, drawn as posts and rails.
    span = (depth - GATE_W) / 2
    for side, zc in (("S", CELL_Z0 + span / 2), ("N", CELL_Z1 - span / 2)):
        parts.append({"name": "Bars" + side, "position": [x1, 0, zc], "components": [
            {"type": "BoxCollider", "size": [0.2, h, span], "center": [0, h / 2, 0]},
            {"type": "MeshRenderer", "primitive": 0, "size": [0.12, 0.14, span], "center": [0, h - 0.1, 0], "color": IRON},
            {"type": "MeshRenderer", "primitive": 0, "size": [0.12, 0.14, span], "center": [0, 0.15, 0], "color": IRON},
        ], "children": iron_bars(span, h)})
    gate_bars = iron_bars(GATE_W, 2.4)
    gate = {"name": "LockupGate", "position": [x1, 0, CELL_Z], "components": [
        {"type": "Door", "isKeyExist": True},
        # A trigger the hero walks into, and a frame he sees: the prisoners' way
        # out is open on the navigation mesh from the start.
        {"type": "BoxCollider", "size": [2.4, 2.6, GATE_W], "center": [0, 1.3, 0], "isTrigger": True},
        {"type": "MeshRenderer", "primitive": 0, "size": [0.1, 0.12, GATE_W], "center": [0, 2.4, 0], "color": IRON},
        {"type": "MeshRenderer", "primitive": 0, "size": [0.1, 0.12, GATE_W], "center": [0, 0.2, 0], "color": IRON},
    ], "children": gate_bars}
    # Where the prisoners call out: the yard before the bars.
    help_us = {"name": "HelpUs", "position": [x1 + 3.5, 1.2, CELL_Z], "components": [
        {"type": "BoxCollider", "size": [4, 2.4, depth], "isTrigger": True}]}
    return {"name": "Cell", "children": parts + [gate, help_us]}


def prisoner(name, x, z, male):
    ai = {"isPrisoner": True, "isMale": male,
          "mDoor": {"ref": "/%s/Cell/LockupGate#Door" % NAME},
          "mExitPoint": {"ref": "/%s/ExitPoints/Postern" % NAME},
          "patrolWayPoints": {"ref": "/%s/CellWaypoints" % NAME}}
    return template("templates/npc/prisoner.json", name, (x, 0, z), 90, overrides={"#CivillionAI": ai})


def level4():
    geo = [
        ground(150),
        floor("Road", 0, 14, 3, 44, PATH),
        floor("Yard", 0, 42, 40, 42, GRAVEL, y=0.005),
        enclosure(X0, Z0, X1, Z1, postern=(POSTERN_X, POSTERN_W)),
        *gate_wall("InnerGate", 20, X0, X1),
        # The outer yard: the gate's talkers, crates and a cart's barrels for cover.
        crates("CratesGate", 5, 9, yaw=15),
        barrels("BarrelsGate", -6, 12),
        lantern("LanternGate1", -2.5, 2), lantern("LanternGate2", 2.5, 2),
        tree("TreeOuterW", -14, 6), tree("TreeOuterE", 15, 12, 0.9),
        # The prison block in the middle of the inner yard; guards walk round it.
        building("PrisonBlock", 0, 40, 12, 10, height=4.5, wall_color=[0.7, 0.66, 0.6, 1]),
        lantern("LanternBlockSW", -7.5, 33.5), lantern("LanternBlockNE", 7.5, 46.5),
        # The guard house, the cell's key on a stand before its door.
        building("GuardHouse", 16, 30, 8, 9, height=3.6, door="south", yaw=-90),
        key_on_stand("CellKey", 10.4, 0, 31.5),
        barrels("BarrelsGuardHouse", 10, 36),
        bench("BenchGuardHouse", 14, 23.7, yaw=180),
        cell(),
        crates("CratesCell", -8, 50, yaw=-10),
        # The north yard: the stable, a well and the hay the prisoners hide behind on their way out.
        building("Stable", 13, 55, 10, 7, height=3.2, door="south", wall_color=[0.6, 0.48, 0.34, 1]),
        box("WellRing", (3, 0.45, 56), (1.8, 0.9, 1.8), STONE),
        box("WellRoof", (3, 2.3, 56), (2.4, 0.15, 2.4), DARK_WOOD, collider=False),
        box("Hay", (-6, 0.5, 58), (2.4, 1.0, 1.4), [0.82, 0.72, 0.4, 1]),
        box("Hay2", (-3.5, 0.5, 60.5), (1.4, 1.0, 2.2), [0.82, 0.72, 0.4, 1]),
        tree("TreeYardNE", 19, 44, 0.9), tree("TreeYardNW", -19, 53, 0.85),
        lantern("LanternCell", -9, 34),
        lantern("LanternPostern1", POSTERN_X - 2.4, Z1 - 2), lantern("LanternPostern2", POSTERN_X + 2.4, Z1 - 2),
    ]
    wps = waypoints({"BlockSW": (-9, 32), "BlockSE": (9, 32), "BlockNE": (9, 48.5), "BlockNW": (-9, 48.5)})
    cell_wps = {"name": "CellWaypoints", "children": [
        {"name": "CellSouth", "position": [CELL_X0 + 2.5, 0, CELL_Z - 2.5]},
        {"name": "CellNorth", "position": [CELL_X0 + 2.5, 0, CELL_Z + 2.5]}]}
    exits = {"name": "ExitPoints", "children": [{"name": "Postern", "position": [POSTERN_X, 0, Z1 + 6]}]}
    guards = {"name": "Guards", "children": [
        guard("guard", "Guard_GateWest", (-1.4, 0, 13), 160, isTalking=True, rangeDistance=5),
        guard("guard", "Guard_GateEast", (1.4, 0, 13), 200, isTalking=True, rangeDistance=5),
        guard("guard", "Guard_BlockPatrolA", (-9, 0, 32), 90, level=NAME,
              waypoints=("BlockSW", "BlockSE", "BlockNE", "BlockNW"), hasWeapon=True, rangeDistance=5,
              hitDelayTime=ARMED_CADENCE),
        guard("guard", "Guard_BlockPatrolB", (9, 0, 48.5), 270, level=NAME,
              waypoints=("BlockNE", "BlockNW", "BlockSW", "BlockSE"), rangeDistance=4),
        guard("captain", "Captain_GuardHouse", (10.5, 0, 27.5), 270, rangeDistance=CAPTAIN_RANGE),
        guard("guard", "Guard_Bench", (14, 0, 23.4), 180, isSitting=True, rangeDistance=4),
        guard("shield", "Guard_CellSouth", (-9.6, 0, CELL_Z - 2.2), 90, hasWeapon=True, rangeDistance=4,
              hitDelayTime=ARMED_CADENCE),
        guard("guard", "Guard_CellNorth", (-9.6, 0, CELL_Z + 2.2), 90, hasWeapon=True, rangeDistance=4,
              hitDelayTime=ARMED_CADENCE),
    ]}
    prisoners = {"name": "Civillions", "children": [
        prisoner("Prisoner_Elder", CELL_X0 + 2.0, CELL_Z - 1.8, True),
        prisoner("Prisoner_Woman", CELL_X0 + 3.0, CELL_Z + 0.4, False),
        prisoner("Prisoner_Youth", CELL_X0 + 2.2, CELL_Z + 2.6, True),
    ]}
    pickups = {"name": "Pickups", "children": [
        *start_kit(),
        pickup("surrikens", "Surrikens_Block", -4, 26),
        pickup("arrows", "Arrows_Postern", -10, 56),
    ]}
    rings = {"name": "Rings", "children": [
        chain_ring(NAME, "Ring_Key", 9.0, 31.5, next_ring="Ring_Cell", shown=True),
        chain_ring(NAME, "Ring_Cell", CELL_X1 + 2.6, CELL_Z, next_ring="Ring_Postern"),
        chain_ring(NAME, "Ring_Postern", POSTERN_X, Z1 - 2.6),
    ]}
    return {"name": NAME, "children": geo + [wps, cell_wps, exits, guards, prisoners, pickups, rings]}
