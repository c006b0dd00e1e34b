"""Story level 6: the castle and its towers.

A square castle: stone walls with a walk along their top, broken only by
the gatehouse over the gate, and a tower at each corner. A captain keeps
watch on each tower top and on the gatehouse; their tops are walled off from
the wall walk by their parapets, so the captains never leave them. The ring
wants ten shuriken hits, two on each captain: the hero climbs the inner face
of a wall, walks the wall walk and throws across at the captains from beyond
their sight. Projectiles fly level, so from the courtyard nothing reaches
them. Shielded guards hold the wall walk (the sword for them); a swordsman
patrols the courtyard. Stars at the start and halfway round the walk leave
some to miss with. The ring is at the keep's door."""
from greybox import DARK_STONE, DARK_WOOD, GRAVEL, PATH, PLASTER, ROOF, barrels, box, building, crates, floor, ground, \
    guard, lantern, pickup, ring, tree, waypoints
from story_props import enclosure, townsfolk
from training_climb import edge

H = 5.0                  # the wall walk and the tower tops
PARAPET = 0.8            # round the walk's outer edge and every tower top: over it a thrown star still flies
INNER = 0.7              # along the courtyard edge of the walk; open where it is climbed
WALL = 4.0               # wall thickness
YARD = (-14, 18, 14, 46)  # the courtyard inside the walls: x0, z0, x1, z1
TOWER = 6.0
TOWER_REACH = 1.5        # how far a corner tower reaches into the walls, along each of them
CAPTAIN_RANGE = 4.5      # under their feet (H) they never see the courtyard
LEDGE_Y = 2.7
WALL_STONE = [0.6, 0.58, 0.54, 1]
TOWER_STONE = [0.52, 0.5, 0.47, 1]
IVY = [0.3, 0.42, 0.24, 1]
LEDGE = [0.4, 0.3, 0.22, 1]


def merlons(name, x0, z0, x1, z1, y):
    """The teeth on an outer parapet: looks only, nothing is thrown through them."""
    along_x = abs(x1 - x0) >= abs(z1 - z0)
    length = abs(x1 - x0) if along_x else abs(z1 - z0)
    count = max(1, int(length / 1.6))
    step = length / count
    out = []
    for i in range(count):
        t = (i + 0.5) * step
        px, pz = (min(x0, x1) + t, z0) if along_x else (x0, min(z0, z1) + t)
        size = (0.8, 0.5, 0.4) if along_x else (0.4, 0.5, 0.8)
        out.append(box("%s%d" % (name, i), (px, y + 0.25, pz), size, TOWER_STONE, collider=False))
    return out


def slab(name, x0, z0, x1, z1, y0, y1, color):
    """A box spanning x0..x1, y0..y1, z0..z1."""
    return box(name, ((x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2), (x1 - x0, y1 - y0, z1 - z0), color)


def plaster(name, x0, z0, x1, z1, y0=2.4, y1=H - 0.3):
    """White plaster over the stone from y0 up, a hair proud of the faces: looks only."""
    return box(name, ((x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2), (x1 - x0 + 0.04, y1 - y0, z1 - z0 + 0.04), PLASTER,
               collider=False)


def roof_on_posts(x0, z0, x1, z1):
    """A roof on corner posts over a tower top, high over the captain and over
    the line a star flies: looks only."""
    cx, cz, w, d = (x0 + x1) / 2, (z0 + z1) / 2, x1 - x0, z1 - z0
    posts = [box("Post%d" % i, (px, H + 1.5, pz), (0.25, 3.0, 0.25), DARK_WOOD, collider=False)
             for i, (px, pz) in enumerate(((x0 + 0.3, z0 + 0.3), (x1 - 0.3, z0 + 0.3),
                                           (x0 + 0.3, z1 - 0.3), (x1 - 0.3, z1 - 0.3)))]
    return posts + [box("Roof", (cx, H + 3.15, cz), (w + 1.2, 0.35, d + 1.2), ROOF, collider=False),
                    box("RoofMid", (cx, H + 3.6, cz), (w - 1.0, 0.6, d - 1.0), ROOF, collider=False),
                    box("RoofTop", (cx, H + 4.1, cz), (w / 3, 0.5, d / 3), ROOF, collider=False)]


def tower(name, cx, cz, outer_faces):
    """A square tower whose top, at the height of the wall walk, is walled all
    round by its parapet: a captain's post he cannot walk off. outer_faces:
    the sides facing away from the castle ("south", "north", "west", "east"),
    where the merlons stand."""
    s, p = TOWER / 2, 0.4
    x0, x1, z0, z1 = cx - s, cx + s, cz - s, cz + s
    top = H + PARAPET
    parts = [
        slab("Body", x0, z0, x1, z1, 0, H, TOWER_STONE),
        plaster("Plaster", x0, z0, x1, z1),
        box("Plinth", (cx, 0.5, cz), (TOWER + 0.4, 1.0, TOWER + 0.4), DARK_STONE, collider=False),
        box("Band", (cx, H - 0.15, cz), (TOWER + 0.16, 0.3, TOWER + 0.16), DARK_STONE, collider=False),
        slab("ParapetS", x0, z0, x1, z0 + p, H, top, TOWER_STONE),
        slab("ParapetN", x0, z1 - p, x1, z1, H, top, TOWER_STONE),
        slab("ParapetW", x0, z0 + p, x0 + p, z1 - p, H, top, TOWER_STONE),
        slab("ParapetE", x1 - p, z0 + p, x1, z1 - p, H, top, TOWER_STONE),
        box("Floor", (cx, H + 0.01, cz), (TOWER - 2 * p, 0.02, TOWER - 2 * p), [0.45, 0.36, 0.28, 1], collider=False),
    ]
    parts += roof_on_posts(x0, z0, x1, z1)
    faces = {"south": (x0, z0 + p / 2, x1, z0 + p / 2), "north": (x0, z1 - p / 2, x1, z1 - p / 2),
             "west": (x0 + p / 2, z0, x0 + p / 2, z1), "east": (x1 - p / 2, z0, x1 - p / 2, z1)}
    for f in outer_faces:
        parts += merlons("Merlon" + f.capitalize(), *faces[f], top)
    return {"name": name, "children": parts}


def gatehouse(name, width=8.0, depth=6.0, passage=4.0, arch=3.4):
    """Over the gate in the south wall: a tower top like the corner ones, over a
    passage the courtyard is walked into."""
    x0, x1 = -width / 2, width / 2
    z0, z1 = YARD[1] - WALL - 1, YARD[1] + 1
    g, p = passage / 2, 0.4
    top = H + PARAPET
    parts = [
        slab("PierW", x0, z0, -g, z1, 0, H, TOWER_STONE),
        slab("PierE", g, z0, x1, z1, 0, H, TOWER_STONE),
        slab("Lintel", -g, z0, g, z1, arch, H, TOWER_STONE),
        plaster("PlasterW", x0, z0, -g, z1), plaster("PlasterE", g, z0, x1, z1),
        plaster("PlasterLintel", -g, z0, g, z1, arch),
        box("Portcullis", (0, arch - 0.25, (z0 + z1) / 2), (passage, 0.5, 0.2), DARK_WOOD, collider=False),
        box("Band", (0, H - 0.15, (z0 + z1) / 2), (width + 0.16, 0.3, depth + 0.16), DARK_STONE, collider=False),
        slab("ParapetS", x0, z0, x1, z0 + p, H, top, TOWER_STONE),
        slab("ParapetN", x0, z1 - p, x1, z1, H, top, TOWER_STONE),
        slab("ParapetW", x0, z0 + p, x0 + p, z1 - p, H, top, TOWER_STONE),
        slab("ParapetE", x1 - p, z0 + p, x1, z1 - p, H, top, TOWER_STONE),
        box("Banner", (0, arch + 0.8, z0 - 0.03), (1.2, 1.4, 0.04), [0.55, 0.12, 0.1, 1], collider=False),
    ]
    parts += merlons("MerlonSouth", x0, z0 + p / 2, x1, z0 + p / 2, top)
    parts += roof_on_posts(x0, z0, x1, z1)
    return {"name": name, "children": parts}


def climb_spot(name, x, z, yaw, width=3.0):
    """Where a wall's inner face is climbed: a ledge halfway, the walk's edge
    above to pull up over, ivy between, and the "Climb" trigger in front.
    (x, z) is on the face at the ground; yaw turns local +z into the face."""
    return {"name": name, "position": [x, 0, z], "rotation": [0, yaw, 0], "children": [
        box("Ivy", (0, H / 2, -0.02), (width - 0.2, H - 0.4, 0.04), IVY, collider=False, shadows=False),
        edge("climbObject", (0, LEDGE_Y, 0), width, color=LEDGE),
        edge("climbObjectTop", (0, H, 0), width, color=LEDGE),
        {"name": "Climb", "position": [0, 1.5, -1.6], "components": [
            {"type": "BoxCollider", "size": [width + 2, 3, 3.2], "isTrigger": True}]},
    ]}


def walls():
    """The curtain walls with their walk, parapets out and in, and the gaps in
    the inner parapet where the climb spots are."""
    x0, z0, x1, z1 = YARD
    ox0, oz0, ox1, oz1 = x0 - WALL, z0 - WALL, x1 + WALL, z1 + WALL
    reach = TOWER_REACH
    p, q = 0.4, 0.5
    top, inner = H + PARAPET, H + INNER
    g = 4.0  # half the gatehouse's width
    t = ox1 - reach
    parts = [
        slab("SouthW", ox0, oz0, -g, z0, 0, H, WALL_STONE),
        slab("SouthE", g, oz0, ox1, z0, 0, H, WALL_STONE),
        slab("North", ox0, z1, ox1, oz1, 0, H, WALL_STONE),
        slab("West", ox0, z0, x0, z1, 0, H, WALL_STONE),
        slab("East", x1, z0, ox1, z1, 0, H, WALL_STONE),
        plaster("PlasterSouthW", ox0, oz0, -g, z0), plaster("PlasterSouthE", g, oz0, ox1, z0),
        plaster("PlasterNorth", ox0, z1, ox1, oz1), plaster("PlasterWest", ox0, z0, x0, z1),
        plaster("PlasterEast", x1, z0, ox1, z1),
        # The outer parapet, from tower to tower.
        slab("ParapetSouthW", -t, oz0, -g, oz0 + p, H, top, WALL_STONE),
        slab("ParapetSouthE", g, oz0, t, oz0 + p, H, top, WALL_STONE),
        slab("ParapetNorth", -t, oz1 - p, t, oz1, H, top, WALL_STONE),
        slab("ParapetWest", ox0, oz0 + reach, ox0 + p, oz1 - reach, H, top, WALL_STONE),
        slab("ParapetEast", ox1 - p, oz0 + reach, ox1, oz1 - reach, H, top, WALL_STONE),
        # The inner parapet; gaps at the climb spots (east of the gate, and on the west wall).
        slab("InnerSouthW", x0 - q, z0 - q, -g, z0, H, inner, WALL_STONE),
        slab("InnerSouthE1", g, z0 - q, 6.5, z0, H, inner, WALL_STONE),
        slab("InnerSouthE2", 9.5, z0 - q, x1 + q, z0, H, inner, WALL_STONE),
        slab("InnerNorth", x0 - q, z1, x1 + q, z1 + q, H, inner, WALL_STONE),
        slab("InnerWest1", x0 - q, z0, x0, 24.5, H, inner, WALL_STONE),
        slab("InnerWest2", x0 - q, 27.5, x0, z1, H, inner, WALL_STONE),
        slab("InnerEast", x1, z0, x1 + q, z1, H, inner, WALL_STONE),
        floor("WalkSouthW", (ox0 + -g) / 2, oz0 + WALL / 2, -g - ox0, WALL, GRAVEL, y=H + 0.005),
        floor("WalkSouthE", (g + ox1) / 2, oz0 + WALL / 2, ox1 - g, WALL, GRAVEL, y=H + 0.005),
        floor("WalkNorth", 0, z1 + WALL / 2, ox1 - ox0, WALL, GRAVEL, y=H + 0.005),
        floor("WalkWest", ox0 + WALL / 2, (z0 + z1) / 2, WALL, z1 - z0, GRAVEL, y=H + 0.005),
        floor("WalkEast", x1 + WALL / 2, (z0 + z1) / 2, WALL, z1 - z0, GRAVEL, y=H + 0.005),
    ]
    parts += merlons("MerlonsSouthW", -t, oz0 + p / 2, -g, oz0 + p / 2, top)
    parts += merlons("MerlonsSouthE", g, oz0 + p / 2, t, oz0 + p / 2, top)
    parts += merlons("MerlonsNorth", -t, oz1 - p / 2, t, oz1 - p / 2, top)
    parts += merlons("MerlonsWest", ox0 + p / 2, oz0 + reach, ox0 + p / 2, oz1 - reach, top)
    parts += merlons("MerlonsEast", ox1 - p / 2, oz0 + reach, ox1 - p / 2, oz1 - reach, top)
    return {"name": "Walls", "children": parts}


def level6():
    name = "Level6"
    x0, z0, x1, z1 = YARD
    ox0, oz0, ox1, oz1 = x0 - WALL, z0 - WALL, x1 + WALL, z1 + WALL
    tc = TOWER / 2 - TOWER_REACH  # a tower's centre stands this far out of the walls' outer corner
    # Centre, the sides facing away from the castle, and where its captain looks out.
    towers = {"SW": (ox0 - tc, oz0 - tc, ("south", "west"), 225),
              "SE": (ox1 + tc, oz0 - tc, ("south", "east"), 135),
              "NW": (ox0 - tc, oz1 + tc, ("north", "west"), 315),
              "NE": (ox1 + tc, oz1 + tc, ("north", "east"), 45)}
    geo = [
        ground(160),
        floor("Road", 0, 6, 3.5, 20, PATH),
        floor("Courtyard", 0, 32, 28, 28, GRAVEL, y=0.005),
        enclosure(-32, -8, 32, 64),
        walls(),
        gatehouse("Gatehouse"),
        *[tower("Tower" + k, cx, cz, faces) for k, (cx, cz, faces, _) in towers.items()],
        climb_spot("ClimbSouth", 8, z0, 180),
        climb_spot("ClimbWest", x0, 26, -90),
        # The keep at the back of the courtyard; its door is the goal.
        building("Keep", 0, 38, 12, 9, height=7.5, wall_color=[0.7, 0.68, 0.62, 1], door="south"),
        box("KeepUpper", (0, 9.5, 38), (8, 3, 6), [0.86, 0.84, 0.78, 1], collider=False),
        box("KeepUpperRoof", (0, 11.25, 38), (9.4, 0.5, 7.4), ROOF, collider=False),
        box("KeepCrown", (0, 11.9, 38), (4.5, 0.8, 3), ROOF, collider=False),
        box("KeepStep", (0, 0.1, 32.8), (3.2, 0.2, 1.2), DARK_STONE),
        lantern("LanternKeepW", -2.4, 32.2), lantern("LanternKeepE", 2.4, 32.2),
        # The courtyard: stores against the walls, cover for the patrol's round.
        crates("CratesYardE", 10.5, 27, yaw=10), crates("CratesYardW", -10.5, 40, yaw=-20),
        barrels("BarrelsYard", 11, 42), barrels("BarrelsGate", -6, 20.5),
        {"name": "Well", "position": [-6, 0, 30], "components": [
            {"type": "MeshRenderer", "primitive": 3, "size": [1.6, 0.9, 0], "color": DARK_STONE},
            {"type": "CapsuleCollider", "radius": 0.8, "height": 1.6, "center": [0, 0.45, 0]}]},
        # Outside: the approach.
        tree("TreeRoadW", -8, 4, 1.1), tree("TreeRoadE", 9, 7), tree("TreeFieldW", -26, 30, 0.9),
        tree("TreeFieldE", 27, 34), lantern("LanternRoadW", -2.6, 8), lantern("LanternRoadE", 2.6, 8),
    ]
    wps = waypoints({"YardW": (-7, 25), "YardE": (7, 25)})
    captain_fields = dict(rangeDistance=CAPTAIN_RANGE, currentHealth=100)  # two stars each: ten for the five
    guards = {"name": "Guards", "children": [
        guard("guard", "Guard_YardPatrol", (-7, 0, 25), 90, level=name, waypoints=("YardW", "YardE"),
              isDelayedRequired=True, atTargetWaitTime=2, hasWeapon=True, rangeDistance=5, hitDelayTime=4),
        guard("captain", "Captain_Gate", (0, H, oz0 + 2), 180, **captain_fields),
        *[guard("captain", "Captain_Tower" + k, (cx, H, cz), yaw, **captain_fields)
          for k, (cx, cz, _, yaw) in towers.items()],
        guard("shield", "Guard_WalkEast", (ox1 - 2, H, 31), 180, hasWeapon=True, rangeDistance=4, hitDelayTime=4),
        guard("shield", "Guard_WalkNorth", (2, H, oz1 - 2), 90, hasWeapon=True, rangeDistance=4, hitDelayTime=4),
        guard("shield", "Guard_WalkWest", (ox0 + 2, H, 35), 0, hasWeapon=True, rangeDistance=4, hitDelayTime=4),
    ]}
    pickups = {"name": "Pickups", "children": [
        pickup("surrikens", "Surrikens_Start", 1.8, 3),
        pickup("surrikens", "Surrikens_Walk", 10, oz1 - 2, y=H),
    ]}
    # Two servants between the keep's east face and the crates and barrels by
    # the east wall: clear of the patrol's round, the climbs and the way to the door.
    town = townsfolk(name, {"ServantsWalk": (
        {"KeepSouthEast": (8, 30.5), "CratesNorth": (12.5, 31), "BarrelsSouth": (12.5, 39.5),
         "KeepNorthEast": (8, 39.5)},
        [("male", "Servant_Man", 8.5, 31), ("female", "Servant_Woman", 12, 39)])})
    return {"name": name, "children": geo + [wps, guards, pickups, *town, ring(0, 31.6)]}
