"""Story level 8: the moated keep and its treasure.

The treasure chest lies in the keep's treasure house, and four rings lead
there, each shown when the one before is reached. The first waits on a jetty
at the end of the outer bailey; from it the second shows across the moat, at
the top of the landing steps (the drawbridge is up: the hero swims). From
the landing the third shows by the well in the keep's west garden, and from
the well the last one on the treasure house's terrace, at the chest.

The bailey is kept by a swordsman on patrol and two talkers behind the
storehouse; the keep by a sentry at the landing, a swordsman on patrol in
the yard, a captain at the well (he sees 8 m: shoot him from the yard) and a
shielded guard and a swordsman at the terrace ramp. Stars and arrows at the
start, arrows at the landing, stars in the yard.

The ground is laid in pieces round the moat, which is dug below it: its
floor 3 m down, the water 0.45 m below the banks; steps lead out of it on
either side."""
from greybox import DARK_STONE, DARK_WOOD, GRASS, GRAVEL, PATH, PLASTER, ROOF, STONE, WOOD, barrels, bench, box, \
    building, castle_wall, crates, floor, guard, hedge, lantern, pickup, template, tree, waypoints
from story_props import GOLD, chain_ring, chest, start_kit, terrace, townsfolk
from training_pool import slab, under_slab, water_volume

NAME = "Level8"
X0, X1 = -22.0, 22.0          # the enclosure's west and east walls
Z0, Z1 = -8.0, 82.0           # its south and north walls
MOAT_Z = (22.0, 32.0)         # the water, bank to bank
MOAT_FLOOR = -3.0
SURFACE = -0.45
COPING = 0.05                 # the stone edge of the banks stands a hand above the ground
# The steps out of the moat on its north side, and on its south side for a
# hero who falls in. A swimmer meets a ramp's side as a wall under the water,
# so the landing runs the moat's whole width: every way across meets its foot.
LANDING_X = (X0 + 0.5, X1 - 0.5)
LANDING_RING_X = 8.5          # clear of the gatehouse, which stands on the bank's middle
BACK_STEPS_X = (-16.0, -6.5)   # beside the landing's foot, not across it
JETTY_END = 25.5
CAPTAIN_RANGE = 8
ARMED_CADENCE = 4  # swordsmen strike every 4 to 6 s
MUD = [0.28, 0.26, 0.2, 1]


def ground_piece(name, x0, z0, x1, z1):
    """A rectangle of the ground, a 1 m slab under it."""
    w, d = x1 - x0, z1 - z0
    return {"name": name, "position": [(x0 + x1) / 2, 0, (z0 + z1) / 2], "components": [
        {"type": "MeshRenderer", "primitive": 4, "size": [w, 0, d], "color": GRASS, "castShadows": False},
        {"type": "BoxCollider", "size": [w, 1, d], "center": [0, -0.5, 0]}]}


def block(name, x0, x1, y0, y1, z0, z1, color, collider=True):
    return box(name, ((x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2), (x1 - x0, y1 - y0, z1 - z0), color,
               collider=collider)


def water(x0, x1, z0, z1):
    return water_volume((x0 + x1) / 2, SURFACE, (z0 + z1) / 2, x1 - x0, SURFACE - MOAT_FLOOR, z1 - z0)


def steps(name, x0, x1, z_water, z_bank):
    """Steps out of the moat: a stone ramp from its floor at z_water up to the
    bank's edge at z_bank, treads drawn across it."""
    treads = []
    n = 8
    for i in range(1, n):
        f = i / n
        z = z_water + (z_bank - z_water) * f
        y = MOAT_FLOOR + (COPING - MOAT_FLOOR) * f
        treads.append(box("Tread%d" % i, ((x0 + x1) / 2, round(y + 0.01, 3), round(z, 3)),
                          (x1 - x0, 0.04, 0.12), DARK_STONE, collider=False, shadows=False))
    ramp = slab("Ramp", z_water, MOAT_FLOOR, z_bank, COPING, STONE, x0=x0, x1=x1)
    # Filled beneath: a swimmer along the floor found his way in under the ramp.
    under = under_slab("Under", z_water, MOAT_FLOOR, z_bank, COPING, MOAT_FLOOR, STONE, x0=x0, x1=x1)
    return {"name": name, "children": [ramp] + under + treads}


def moat():
    z0, z1 = MOAT_Z
    wx0, wx1 = X0 + 0.5, X1 - 0.5  # inside the end walls, which stand under the enclosure's
    return {"name": "Moat", "children": [
        block("Floor", X0, X1, MOAT_FLOOR - 0.2, MOAT_FLOOR, z0, z1, MUD),
        block("BankSouth", X0 - 0.5, X1 + 0.5, MOAT_FLOOR - 0.2, COPING, z0 - 1, z0, DARK_STONE),
        block("BankNorth", X0 - 0.5, X1 + 0.5, MOAT_FLOOR - 0.2, COPING, z1, z1 + 1, DARK_STONE),
        block("EndWest", X0 - 0.5, wx0, MOAT_FLOOR - 0.2, COPING, z0, z1, DARK_STONE),
        block("EndEast", wx1, X1 + 0.5, MOAT_FLOOR - 0.2, COPING, z0, z1, DARK_STONE),
        steps("Landing", *LANDING_X, z1 - 6, z1),
        steps("BackSteps", *BACK_STEPS_X, z0 + 6, z0),
        water(wx0, wx1, z0, z1),
    ]}


def jetty():
    """A wooden jetty out over the water from the bailey's road."""
    z0, z1 = MOAT_Z[0] - 0.5, JETTY_END
    posts = [block("Post%d" % i, x - 0.12, x + 0.12, MOAT_FLOOR, 0.0, z - 0.12, z + 0.12, DARK_WOOD)
             for i, (x, z) in enumerate(((-1.1, 23.5), (1.1, 23.5), (-1.1, z1 - 0.2), (1.1, z1 - 0.2)))]
    return {"name": "Jetty", "children": posts + [block("Deck", -1.3, 1.3, 0.0, 0.15, z0, z1, WOOD)]}


def gatehouse():
    """The keep's gate on the north bank, its drawbridge raised."""
    z0, z1 = MOAT_Z[1] + 1, MOAT_Z[1] + 4.5
    return {"name": "Gatehouse", "children": [
        block("TowerWest", -4.5, -2.0, 0, 6, z0, z1, PLASTER),
        block("TowerEast", 2.0, 4.5, 0, 6, z0, z1, PLASTER),
        block("Lintel", -2.0, 2.0, 4.4, 6, z0, z1, PLASTER),
        block("RoofWest", -4.9, -1.6, 6, 6.5, z0 - 0.4, z1 + 0.4, ROOF, collider=False),
        block("RoofEast", 1.6, 4.9, 6, 6.5, z0 - 0.4, z1 + 0.4, ROOF, collider=False),
        block("Drawbridge", -1.9, 1.9, 0, 4.3, z0 - 0.35, z0, DARK_WOOD),
        block("ChainWest", -1.7, -1.6, 3.6, 5.4, z0 - 0.6, z0 - 0.5, DARK_STONE, collider=False),
        block("ChainEast", 1.6, 1.7, 3.6, 5.4, z0 - 0.6, z0 - 0.5, DARK_STONE, collider=False),
    ]}


def well(name, x, z):
    return {"name": name, "position": [x, 0, z], "children": [
        block("Rim", -0.9, 0.9, 0, 0.8, -0.9, 0.9, STONE),
        block("Water", -0.7, 0.7, 0.8, 0.82, -0.7, 0.7, [0.16, 0.36, 0.5, 1], collider=False),
        block("PostW", -0.95, -0.8, 0.8, 2.4, -0.08, 0.08, DARK_WOOD, collider=False),
        block("PostE", 0.8, 0.95, 0.8, 2.4, -0.08, 0.08, DARK_WOOD, collider=False),
        block("Roof", -1.2, 1.2, 2.4, 2.6, -0.7, 0.7, ROOF, collider=False),
    ]}


def treasure_house(name, x, z, y):
    """The treasure house on its terrace: open to the south, the chest at its back."""
    return {"name": name, "position": [x, y, z], "children": [
        block("WallWest", -4.0, -3.7, 0, 3.2, -3.0, 3.0, PLASTER),
        block("WallEast", 3.7, 4.0, 0, 3.2, -3.0, 3.0, PLASTER),
        block("WallNorth", -4.0, 4.0, 0, 3.2, 2.7, 3.0, PLASTER),
        block("Roof", -4.6, 4.6, 3.2, 3.7, -3.6, 3.6, ROOF),
        block("RoofTop", -2.8, 2.8, 3.7, 4.3, -2.2, 2.2, ROOF, collider=False),
        block("Beam", -3.7, 3.7, 2.9, 3.2, -3.0, -2.8, DARK_WOOD, collider=False),
        chest("TreasureChest", 0, 0, 1.6),
        block("CoinsWest", -1.4, -0.8, 0, 0.25, 1.4, 1.9, GOLD, collider=False),
        block("CoinsEast", 0.9, 1.3, 0, 0.18, 1.5, 1.9, GOLD, collider=False),
    ]}


TERRACE_Z, TERRACE_H = 73.0, 1.2


def level8():
    mz0, mz1 = MOAT_Z
    geo = [
        ground_piece("GroundSouth", -75, -75, 75, mz0 - 1),
        ground_piece("GroundNorth", -75, mz1 + 1, 75, 100),
        ground_piece("GroundWest", -75, mz0 - 1, X0 - 0.5, mz1 + 1),
        ground_piece("GroundEast", X1 + 0.5, mz0 - 1, 75, mz1 + 1),
        floor("Road", 0, 7, 3, 28, PATH),
        floor("KeepRoad", 0, 52, 3, 30, PATH),
        floor("Yard", 0, 56, 42, 46, GRAVEL, y=0.005),
        {"name": "Walls", "children": [
            castle_wall("WallSouthWest", X0, Z0, -2.5, Z0),
            castle_wall("WallSouthEast", 2.5, Z0, X1, Z0),
            castle_wall("WallNorth", X0, Z1, X1, Z1),
            castle_wall("WallWest", X0, Z0, X0, Z1),
            castle_wall("WallEast", X1, Z0, X1, Z1),
        ]},
        moat(),
        jetty(),
        gatehouse(),
        # The bailey: a storehouse, a stable, crates and barrels for cover.
        building("Storehouse", -13, 9, 8, 9, door="north"),
        building("Stable", 13, 6, 8, 10),
        crates("CratesBailey", 5, 15, yaw=25),
        barrels("BarrelsBailey", -5, 17),
        lantern("LanternGate1", -2.5, 2), lantern("LanternGate2", 2.5, 2),
        lantern("LanternJetty1", -2.2, 20), lantern("LanternJetty2", 2.2, 20),
        tree("TreeBailey1", 9, 18, 0.9), tree("TreeBailey2", -17, 18),
        # The keep yard: barracks east, the well garden west, hedges between.
        building("Barracks", 15, 52, 8, 12, height=4.0),
        bench("BenchBarracks", 10.2, 50, yaw=90),
        well("Well", -15, 48),
        hedge("HedgeGarden1", -8, 42, 1.2, 5), hedge("HedgeGarden2", -8, 54, 1.2, 5),
        tree("TreeGarden1", -18, 42, 1.1), tree("TreeGarden2", -17, 57),
        crates("CratesYard", 7, 40, yaw=-20),
        lantern("LanternYard1", -2.5, 60), lantern("LanternYard2", 2.5, 60),
        # The treasure house on its terrace.
        terrace("Terrace", 0, TERRACE_Z, 12, 8, TERRACE_H),
        treasure_house("TreasureHouse", 0, TERRACE_Z + 0.8, TERRACE_H),
        barrels("BarrelsTerrace", -9, 70),
    ]
    wps = waypoints({"BaileyW": (-7, 12), "BaileyE": (7, 12), "YardW": (-4, 46), "YardE": (6, 46)})
    guards = {"name": "Guards", "children": [
        guard("guard", "Guard_BaileyPatrol", (-7, 0, 12), 90, level=NAME, waypoints=("BaileyW", "BaileyE"),
              isDelayedRequired=True, atTargetWaitTime=2, hasWeapon=True, rangeDistance=5,
              hitDelayTime=ARMED_CADENCE),
        guard("guard", "Guard_TalkerA", (-12, 0, 1.5), 70, isTalking=True, rangeDistance=4, hitDelayTime=3),
        guard("guard", "Guard_TalkerB", (-10.6, 0, 2.0), 250, isTalking=True, rangeDistance=4, hitDelayTime=3),
        guard("guard", "Guard_Landing", (13, 0, 39), 40, rangeDistance=4, hitDelayTime=3),
        guard("guard", "Guard_YardPatrol", (6, 0, 46), 270, level=NAME, waypoints=("YardE", "YardW"),
              isDelayedRequired=True, atTargetWaitTime=2, hasWeapon=True, rangeDistance=5,
              hitDelayTime=ARMED_CADENCE),
        guard("guard", "Guard_Bench", (10.4, 0, 50), 270, isSitting=True, rangeDistance=4),
        guard("captain", "Captain_Well", (-16, 0, 52), 120, rangeDistance=CAPTAIN_RANGE),
        guard("shield", "Guard_TerraceWest", (-2.6, 0, 64), 180, hasWeapon=True, rangeDistance=4,
              hitDelayTime=ARMED_CADENCE),
        guard("guard", "Guard_TerraceEast", (2.6, 0, 64.5), 180, hasWeapon=True, rangeDistance=5,
              hitDelayTime=ARMED_CADENCE),
    ]}
    pickups = {"name": "Pickups", "children": [
        *start_kit(),
        pickup("arrows", "Arrows_Landing", 11.5, 36),
        pickup("surrikens", "Surrikens_Yard", -3, 50),
    ]}
    rings = {"name": "Rings", "children": [
        chain_ring(NAME, "Ring_Jetty", 0, JETTY_END - 1.2, y=0.15, next_ring="Ring_Landing", shown=True),
        chain_ring(NAME, "Ring_Landing", LANDING_RING_X, mz1 + 2.8, next_ring="Ring_Well"),
        chain_ring(NAME, "Ring_Well", -12.5, 48, next_ring="Ring_Chest"),
        chain_ring(NAME, "Ring_Chest", 0, TERRACE_Z + 0.9, y=TERRACE_H),
    ]}
    # The outer bailey's folk: two at the storehouse's door, a stable lad on the
    # bank east of the stable; clear of the patrol's round and of the jetty.
    town = townsfolk(NAME, {
        "StorehouseWalk": ({"StoreDoor": (-13, 15), "StoreCorner": (-19.5, 15)},
                           [("male", "Porter", -13.5, 15), ("female", "Storekeeper", -19.5, 15)]),
        "StableWalk": ({"StableNorth": (12.5, 14), "StableCorner": (19.5, 14), "BankEast": (19.5, 19.5)},
                       [("male", "StableLad", 13, 14)]),
    })
    return {"name": NAME, "children": geo + [wps, guards, pickups, *town, rings]}
