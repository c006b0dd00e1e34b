"""Story level 7: the royal quarter and the King's roof.

Four of the King's personal guards keep watch on the flat roof of the King's
hall, behind its parapet; the treasure chest waits in the treasury behind the
hall, and the ring there wants four arrows that struck home. Arrows fly level
from the chest, so the hero must shoot from the guards' height: the armoury
across the lane has the same height, a gallery beam on its south face and a
roof edge to pull up over, and from its east edge every guard on the hall's
roof is far beyond his sight. The outer court holds a patrol and two talkers
at the gate; a swordsman walks the lane; a shielded guard keeps the treasury.
The hall itself is not climbable: the hero sees the roof guards, they never
reach him. Two quivers lie on the armoury's roof, where a quiver runs dry.
Two of the King's servants walk the outer court's east side."""
from greybox import DARK_STONE, DARK_WOOD, GRAVEL, PATH, PLASTER, ROOF, STONE, barrels, box, building, crates, \
    floor, ground, guard, hedge, lantern, pickup, ring, tree, waypoints
from story_props import GOLD, chest, enclosure, gate_wall, start_kit, townsfolk
from training_climb import LEDGE, edge

ROYAL_RED = [0.58, 0.13, 0.11, 1]
ROYAL_PURPLE = [0.34, 0.17, 0.44, 1]
CREAM = [0.9, 0.86, 0.74, 1]
PAVING = [0.72, 0.7, 0.66, 1]

HEIGHT = 4.5         # the hall's and the armoury's roofs: a level shot from one to the other
GALLERY_Y = 2.7      # the armoury's gallery beam: in reach from the ground, the roof edge in reach from it
PARAPET = 0.6        # low enough for a level arrow to pass over it, too high for a guard to step
# The King's guards see 4.5 m and stand 4.5 m or more inside the hall's walls:
# neither the ground round the hall nor the top of a jump at its walls is in
# their sight (a guard who spotted the hero down there would hold his gaze on
# a roof he can never reach), and the armoury's roof is three times that away.
KINGS_RANGE = 4.5
ARMED_CADENCE = 4

HALL = (9, 46, 12, 14)      # centre x, z and width, depth: the lane runs down its west face
ARMOURY = (-9, 44, 8, 10)   # its south face is the climb


def kings_hall(name, x, z, width, depth):
    """The King's hall: a solid hall with lacquered pillars and a flat roof
    ringed by a parapet, a small pavilion at its back, banners at its corners."""
    h, w2, d2, t = HEIGHT, width / 2, depth / 2, 0.3
    parts = [
        box("Body", (0, h / 2, 0), (width, h, depth), CREAM),
        box("Plinth", (0, 0.15, 0), (width + 0.4, 0.3, depth + 0.4), DARK_STONE, collider=False),
        box("Eaves", (0, h - 0.2, 0), (width + 0.3, 0.4, depth + 0.3), DARK_WOOD, collider=False),
        box("Trim", (0, h - 0.45, 0), (width + 0.32, 0.08, depth + 0.32), GOLD, collider=False),
        box("RoofDeck", (0, h + 0.01, 0), (width - 0.1, 0.02, depth - 0.1), [0.52, 0.46, 0.4, 1], collider=False),
        # The parapet: guards keep inside it, arrows pass over it.
        box("ParapetW", (-w2 + t / 2, h + PARAPET / 2, 0), (t, PARAPET, depth), ROYAL_RED),
        box("ParapetE", (w2 - t / 2, h + PARAPET / 2, 0), (t, PARAPET, depth), ROYAL_RED),
        box("ParapetS", (0, h + PARAPET / 2, -d2 + t / 2), (width - 2 * t, PARAPET, t), ROYAL_RED),
        box("ParapetN", (0, h + PARAPET / 2, d2 - t / 2), (width - 2 * t, PARAPET, t), ROYAL_RED),
        box("CapW", (-w2 + t / 2, h + PARAPET + 0.03, 0), (t + 0.06, 0.06, depth + 0.06), GOLD, collider=False),
        box("CapE", (w2 - t / 2, h + PARAPET + 0.03, 0), (t + 0.06, 0.06, depth + 0.06), GOLD, collider=False),
        box("CapS", (0, h + PARAPET + 0.03, -d2 + t / 2), (width, 0.06, t + 0.06), GOLD, collider=False),
        box("CapN", (0, h + PARAPET + 0.03, d2 - t / 2), (width, 0.06, t + 0.06), GOLD, collider=False),
        # The great door on the lane, studded with gold.
        box("Door", (-w2 - 0.03, 1.4, 0), (0.08, 2.8, 2.2), ROYAL_RED, collider=False),
        box("DoorBand", (-w2 - 0.08, 1.9, 0), (0.04, 0.1, 2.2), GOLD, collider=False),
        box("DoorLintel", (-w2 - 0.1, 3.0, 0), (0.2, 0.3, 3.0), DARK_WOOD, collider=False),
    ]
    # Red pillars along the faces, standing a little proud of the walls.
    for i, pz in enumerate((-d2, -d2 / 3, d2 / 3, d2)):
        for side, px in (("W", -w2), ("E", w2)):
            parts.append(box("Pillar%s%d" % (side, i), (px, h / 2, pz), (0.5, h, 0.5), ROYAL_RED, collider=False))
    for i, px in enumerate((-w2 / 2, w2 / 2)):
        parts.append(box("PillarS%d" % i, (px, h / 2, -d2), (0.5, h, 0.5), ROYAL_RED, collider=False))
    # The roof pavilion at the back: the King's seat in the evening, posts the guards walk round.
    kx, kz = w2 - 2.6, 0
    for i, (px, pz) in enumerate(((-1.4, -1.6), (1.4, -1.6), (-1.4, 1.6), (1.4, 1.6))):
        parts.append(box("KioskPost%d" % i, (kx + px, h + 1.2, kz + pz), (0.22, 2.4, 0.22), ROYAL_RED))
    parts += [
        box("KioskRoof", (kx, h + 2.55, kz), (3.8, 0.3, 4.4), ROOF, collider=False),
        box("KioskTop", (kx, h + 2.95, kz), (2.2, 0.5, 2.8), ROOF, collider=False),
        box("KioskFinial", (kx, h + 3.35, kz), (0.25, 0.3, 0.25), GOLD, collider=False),
    ]
    # Banners of the King at the four corners.
    for i, (px, pz) in enumerate(((-w2, -d2), (w2, -d2), (-w2, d2), (w2, d2))):
        parts += [box("BannerPole%d" % i, (px, h + 1.6, pz), (0.08, 3.2, 0.08), DARK_WOOD, collider=False),
                  box("Banner%d" % i, (px, h + 2.5, pz + 0.45), (0.03, 1.3, 0.8), ROYAL_PURPLE, collider=False,
                      shadows=False),
                  box("BannerCrest%d" % i, (px, h + 2.6, pz + 0.45), (0.05, 0.3, 0.3), GOLD, collider=False,
                      shadows=False)]
    return {"name": name, "position": [x, 0, z], "children": parts}


def armoury(name, x, z, width, depth):
    """The armoury across the lane: as high as the hall, a gallery beam along
    its south face to grab from the ground and its roof edge above to pull up
    over. Only that face is climbable; a "Climb" zone in front of it."""
    h, w2, d2 = HEIGHT, width / 2, depth / 2
    return {"name": name, "position": [x, 0, z], "children": [
        box("Body", (0, h / 2, 0), (width, h, depth), PLASTER),
        box("Foot", (0, 0.4, 0), (width + 0.1, 0.8, depth + 0.1), DARK_STONE, collider=False),
        box("Eaves", (0, h - 0.12, 0), (width + 0.1, 0.25, depth + 0.1), DARK_WOOD, collider=False),
        box("RoofDeck", (0, h + 0.01, 0), (width - 0.1, 0.02, depth - 0.1), [0.46, 0.42, 0.38, 1], collider=False),
        box("Trapdoor", (-w2 + 1.5, h + 0.02, d2 - 1.5), (1.0, 0.02, 1.0), DARK_WOOD, collider=False),
        box("Door", (w2 + 0.03, 1.2, -1.5), (0.08, 2.4, 1.6), DARK_WOOD, collider=False),
        # The gallery beam, 0.1 short of each corner, and the roof edge over it.
        edge("climbObject", (0, GALLERY_Y, -d2), width - 0.2),
        edge("climbObjectTop", (0, h, -d2), width - 0.6, color=DARK_WOOD),
        {"name": "Climb", "position": [0, 1.5, -d2 - 1.6], "components": [
            {"type": "BoxCollider", "size": [width + 1, 3, 3.2], "isTrigger": True}]},
    ]}


def treasury(name, x, z):
    """The treasury: an open pavilion on a low platform, the chest at its back."""
    posts = [box("Post%d" % i, (px, 1.6, pz), (0.35, 3.2, 0.35), ROYAL_RED)
             for i, (px, pz) in enumerate(((-3, -2.5), (3, -2.5), (-3, 2.5), (3, 2.5)))]
    return {"name": name, "position": [x, 0, z], "children": posts + [
        box("Platform", (0, 0.1, 0), (7, 0.2, 6), STONE),
        box("Roof", (0, 3.4, 0), (8, 0.4, 7), ROOF),
        box("RoofTop", (0, 3.9, 0), (5, 0.6, 4), ROOF, collider=False),
        box("RoofFinial", (0, 4.35, 0), (0.4, 0.3, 0.4), GOLD, collider=False),
        box("BackWall", (0, 1.7, 2.9), (6, 3.0, 0.15), ROYAL_RED),
        box("Crest", (0, 2.3, 2.8), (1.0, 1.0, 0.04), GOLD, collider=False),
        chest("Chest", 0, 0.2, 1.6),
    ]}


def level7():
    name = "Level7"
    hx, hz, hw, hd = HALL
    ax, az, aw, ad = ARMOURY
    face_z = az - ad / 2
    geo = [
        ground(150),
        floor("Road", 0, 8, 3, 32, PATH),
        floor("OuterCourt", 0, 8, 44, 32, GRAVEL, y=0.005),
        floor("RoyalCourt", 0, 48, 44, 48, PAVING, y=0.005),
        floor("Lane", -1, 40.5, 3, 33, [0.6, 0.2, 0.16, 1]),
        enclosure(-22, -8, 22, 72),
        *gate_wall("GateWall1", 24, -22, 22),
        *gate_wall("GateWall2", 57, -22, 22),
        # The outer court: the guards' houses, crates and barrels for cover.
        building("GuardHouseW", -13, 6, 8, 10, door="north"),
        building("GuardHouseE", 13, 9, 8, 10, door="north"),
        crates("CratesCourt", 5, 7, yaw=15),
        barrels("BarrelsCourt", -6.5, 11),
        tree("TreeCourtW", -7, 2), tree("TreeCourtE", 9, 20, 0.9),
        lantern("LanternGate1", -2.5, 2), lantern("LanternGate2", 2.5, 2),
        # The royal court: the King's hall east of the lane, the armoury west of it.
        kings_hall("KingsHall", hx, hz, hw, hd),
        armoury("Armoury", ax, az, aw, ad),
        crates("CratesArmoury", -12, 33, yaw=-20),
        hedge("HedgeCourtW", -17, 40, 1.2, 8), hedge("HedgeCourtE", 18.5, 33, 5, 1.2),
        tree("TreeRoyalW", -17, 30), tree("TreeRoyalE", 18, 58.5, 1.1), tree("TreeHallE", 18.5, 45, 0.9),
        lantern("LanternLane1", -4, 27.5), lantern("LanternLane2", 2, 27.5),
        lantern("LanternLane3", -4, 54.5), lantern("LanternLane4", 2, 54.5),
        # The treasure court behind the hall.
        treasury("Treasury", 0, 66),
        barrels("BarrelsTreasury", -12, 62),
        lantern("LanternTreasury1", -3.5, 61), lantern("LanternTreasury2", 3.5, 61),
    ]
    roof = HEIGHT
    wps = waypoints({"CourtW": (-9, 15), "CourtE": (9, 15), "LaneN": (-1, 54), "LaneS": (-1, 29)})
    guards = {"name": "Guards", "children": [
        guard("guard", "Guard_Patrol", (-9, 0, 15), 90, level=name, waypoints=("CourtW", "CourtE"),
              isDelayedRequired=True, atTargetWaitTime=2, hasWeapon=True, rangeDistance=5, hitDelayTime=ARMED_CADENCE),
        guard("guard", "Guard_TalkerA", (-3.6, 0, 21.4), 70, isTalking=True, rangeDistance=4, hitDelayTime=3),
        guard("guard", "Guard_TalkerB", (-2.2, 0, 21.9), 250, isTalking=True, rangeDistance=4, hitDelayTime=3),
        guard("guard", "Guard_Lane", (-1, 0, 54), 180, level=name, waypoints=("LaneN", "LaneS"),
              isDelayedRequired=True, atTargetWaitTime=2, hasWeapon=True, rangeDistance=4, hitDelayTime=ARMED_CADENCE),
        # The King's guards on the hall's roof: two watching the lane, two talking by the pavilion.
        guard("captain", "KingsGuard_LaneSouth", (hx - 1.5, roof, hz - 2.5), 270, rangeDistance=KINGS_RANGE),
        guard("captain", "KingsGuard_LaneNorth", (hx - 1.5, roof, hz + 2.5), 270, rangeDistance=KINGS_RANGE),
        guard("captain", "KingsGuard_TalkerA", (hx + 0.4, roof, hz - 0.6), 60, isTalking=True,
              rangeDistance=KINGS_RANGE),
        guard("captain", "KingsGuard_TalkerB", (hx + 1.6, roof, hz + 0.2), 240, isTalking=True,
              rangeDistance=KINGS_RANGE),
        guard("shield", "Guard_Treasury", (0, 0, 60.5), 180, hasWeapon=True, rangeDistance=4,
              hitDelayTime=ARMED_CADENCE),
    ]}
    pickups = {"name": "Pickups", "children": [
        *start_kit(),
        pickup("arrows", "Arrows_Roof", ax + 2, az + 1, y=roof),
        # A second quiver at the roof's north end, for the player whose first ten went wide.
        pickup("arrows", "Arrows_RoofNorth", ax + 2, az + 4, y=roof),
    ]}
    # The ring just inside the treasury, before the chest.
    # The King's servants go between the east guard house and the wall, clear of the court's patrol.
    town = townsfolk(name, {"ServantsWalk": ({"ServantsSouth": (19.5, 3), "ServantsNorth": (19.5, 17)},
                                             [("male", "Servant_Man", 19.5, 5), ("female", "Servant_Woman", 19.5, 15)])})
    return {"name": name, "children": geo + [wps, guards, pickups, *town, ring(0, 65.4, y=0.2)]}
