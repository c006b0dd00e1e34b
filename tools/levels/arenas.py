"""The wave fights: story level 9 (the King's arena) and the three challenges.

An arena is an octagon of walls too high to jump, the hero's gate shut
behind him in the south side. Pens behind barred gateways in the other sides
hold the guards; each stands there, seeing no farther than his pen, until the
wave sends him out (one at a time, at shrinking intervals). Pillars inside
the wall give a moment's cover; arrow and star bundles lie along the wall
where a long fight empties the quiver. Spectators cheer from the stands."""
import math

from greybox import DARK_STONE, DARK_WOOD, SAND, STONE, WOOD, box, floor, ground, guard, lantern, pickup, template
from story_props import GOLD, start_kit

WALL_H = 2.8
WALL_T = 0.8
GATE_W = 3.2
PEN_DEPTH = 4.0
PEN_SIGHT = 2.0  # a penned guard sees no farther than his pen until the wave sends him


def polar(radius, degrees, cz):
    a = math.radians(degrees)
    return radius * math.sin(a), cz + radius * math.cos(a)


def across(x, z, degrees, off):
    """(x, z) moved `off` along a side facing the middle from `degrees`: the
    side's own +X once turned by `degrees`."""
    a = math.radians(degrees)
    return x + off * math.cos(a), z - off * math.sin(a)


def side(name, radius, degrees, cz, color, gate=False, shut=False):
    """One side of the octagon, facing the middle; a gate leaves its middle open
    (or shut by a portcullis)."""
    length = 2 * radius * math.tan(math.radians(22.5)) + WALL_T
    x, z = polar(radius, degrees, cz)
    rot = (0, degrees, 0)
    if not gate:
        return [box(name, (x, WALL_H / 2, z), (length, WALL_H, WALL_T), color, rotation=rot)]
    piece = (length - GATE_W) / 2
    parts = []
    for tag, sign in (("L", -1), ("R", 1)):
        off = sign * (GATE_W + piece) / 2
        px, pz = across(x, z, degrees, off)
        parts.append(box(name + tag, (px, WALL_H / 2, pz), (piece, WALL_H, WALL_T), color, rotation=rot))
    parts.append(box(name + "Lintel", (x, WALL_H + 0.3, z), (GATE_W + 0.6, 0.6, WALL_T + 0.2), DARK_WOOD,
                     rotation=rot, collider=False))
    if shut:
        parts.append(box(name + "Portcullis", (x, WALL_H / 2, z), (GATE_W, WALL_H, 0.2), [0.2, 0.2, 0.22, 1],
                         rotation=rot))
    return parts


def pen(name, radius, degrees, cz, color):
    """A walled pen behind a gateway."""
    parts = []
    for tag, off in (("L", -(GATE_W / 2 + 0.5)), ("R", GATE_W / 2 + 0.5)):
        x, z = across(*polar(radius + PEN_DEPTH / 2, degrees, cz), degrees, off)
        parts.append(box(name + "Wall" + tag, (x, WALL_H / 2, z),
                         (0.6, WALL_H, PEN_DEPTH), color, rotation=(0, degrees, 0)))
    x, z = polar(radius + PEN_DEPTH + 0.3, degrees, cz)
    parts.append(box(name + "Back", (x, WALL_H / 2, z), (GATE_W + 1.6, WALL_H, 0.6), color, rotation=(0, degrees, 0)))
    return parts


def stands(name, radius, degrees, cz, tiers):
    """Stepped seats outside a side of the wall; returns the parts and the
    places (x, y, z) where spectators stand."""
    length = 2 * radius * math.tan(math.radians(22.5))
    parts, seats = [], []
    for t in range(tiers):
        r = radius + 1.4 + t * 1.4
        x, z = polar(r, degrees, cz)
        h = 0.9 + t * 0.9
        parts.append(box("%sTier%d" % (name, t), (x, h / 2, z), (length + t * 1.2, h, 1.4), STONE,
                         rotation=(0, degrees, 0)))
        for k in (-1, 1):
            sx, sz = across(x, z, degrees, k * length / 4)
            seats.append((sx, h, sz, degrees + 180))
    return parts, seats


def arena(name, radius, wall_color, floor_color, pens, pillars=4, tiers=0, spectators=0, royal_box=False,
          wave_order=None, first_wait=None, packs=1):
    """pens: {side angle: [(look, guard name, fields)]}. The sides are at 0
    (north), 45, ... 315 degrees; 180 is the hero's gate. wave_order names the
    guards in the order the wave sends them (else pen by pen); first_wait is
    the wave's first gap in seconds (it shortens by 1 s a guard, to 3 s);
    packs, how often the display offers its health pack."""
    cz = radius - 3.0  # the hero starts 3 m inside the south gate, at the origin
    geo = [ground(radius * 2 + 40, [0.5, 0.46, 0.36, 1]),
           floor("Sand", 0, cz, radius * 1.9, radius * 1.9, floor_color)]
    guards, seats = [], []
    for k in range(8):
        deg = k * 45
        geo += side("Side%d" % deg, radius, deg, cz, wall_color, gate=deg in pens or deg == 180, shut=deg == 180)
        if deg in pens:
            geo += pen("Pen%d" % deg, radius, deg, cz, wall_color)
            for i, (look, gname, fields) in enumerate(pens[deg]):
                off = (i - (len(pens[deg]) - 1) / 2) * 1.4
                x, z = across(*polar(radius + PEN_DEPTH / 2, deg, cz), deg, off)
                guards.append(guard(look, gname, (x, 0, z), deg + 180,
                                    rangeDistance=PEN_SIGHT, **fields))
        if tiers and deg != 180:
            # Behind a pen the stands start beyond it.
            parts, s = stands("Stands%d" % deg, radius + (PEN_DEPTH + 0.6 if deg in pens else 0), deg, cz, tiers)
            geo += parts
            seats += s
    for k in range(pillars):
        x, z = polar(radius * 0.55, 45 + k * 90, cz)
        geo.append(box("Pillar%d" % k, (x, 1.5, z), (1.0, 3.0, 1.0), DARK_STONE))
    for k in range(4):
        x, z = polar(radius - 1.6, 22.5 + k * 90, cz)
        geo.append(lantern("Lantern%d" % k, x, z))
    if royal_box:
        # Above and behind the north stands, under a red canopy.
        x, z = polar(radius + PEN_DEPTH + 5.4, 0, cz)
        geo += [box("RoyalBox", (x, 2.0, z), (6, 4.0, 2.4), DARK_WOOD),
                box("RoyalCanopy", (x, 6.6, z), (6.6, 0.2, 3.0), [0.6, 0.1, 0.12, 1], collider=False),
                box("RoyalPostW", (x - 3.0, 5.3, z - 1.2), (0.2, 2.6, 0.2), GOLD, collider=False),
                box("RoyalPostE", (x + 3.0, 5.3, z - 1.2), (0.2, 2.6, 0.2), GOLD, collider=False),
                box("RoyalSeat", (x, 4.5, z + 0.4), (1.2, 1.0, 0.8), GOLD, collider=False)]
    crowd = []
    step = max(1, len(seats) // spectators) if spectators else 0
    for i, (x, y, z, yaw) in enumerate(seats[::step][:spectators] if spectators else []):
        crowd.append(template("templates/npc/spectator.json", "Spectator%d" % i, (x, y, z), yaw,
                              overrides={"#ChangeCivillionAnimations": {"pPlayer": {"ref": "/%s/Centre" % name}}}))
    kit = []
    for k, (kind, deg) in enumerate((("surrikens", 150), ("arrows", 210), ("surrikens", 300), ("arrows", 60))):
        x, z = polar(radius - 2.2, deg, cz)
        kit.append(pickup(kind, "%s_%d" % ("Surrikens" if kind == "surrikens" else "Arrows", k), x, z))
    kit += start_kit()
    # The crowd watches the middle of the sand, where the fight is.
    centre = {"name": "Centre", "position": [0, 1.0, cz]}
    children = geo + [centre, {"name": "Guards", "children": guards}, {"name": "Pickups", "children": kit}]
    if crowd:
        children.append({"name": "Spectators", "children": crowd})
    # The wave sits on the level's own object: its story camera (a child the
    # level scene gives it) releases the wave from its parent.
    order = wave_order or [g["name"] for g in guards]
    assert sorted(order) == sorted(g["name"] for g in guards), "the wave must send every guard once"
    wave = {"type": "EnemyWaveController",
            "enemies": [{"ref": "/%s/Guards/%s#EnemyAI" % (name, n)} for n in order]}
    if first_wait is not None:
        wave["enemyActivationTime"] = first_wait + 1
    # One fight after another, with no way out: low on health, the display
    # offers its health pack.
    offer = {"type": "HealthPackOffer"}
    if packs != 1:
        offer["packs"] = packs
    return {"name": name, "components": [wave, offer], "children": children}


def level9():
    """The King's arena: guards and gladiators before the royal box."""
    # Everyone here keeps the keep's swordsmen's cadence, the captain too: at
    # his usual one he cut a player down from more than half his health
    # before a pack could help.
    slow = {"hitDelayTime": 4}
    return arena("Level9", 16, [0.52, 0.46, 0.4, 1], SAND, {
        0: [("gladiator", "Gladiator_North", slow)],
        45: [("guard", "Guard_NorthEast", slow), ("guard", "Guard_NorthEast2", slow)],
        90: [("gladiator", "Gladiator_East", slow)],
        270: [("gladiator", "Gladiator_West", slow)],
        315: [("captain", "Captain_NorthWest", slow), ("shield", "Guard_NorthWest", slow)],
    }, tiers=2, spectators=14, royal_box=True,
        # Gladiators and lesser guards by turns, the captain last, with time to
        # fight each alone: at the usual 9 s, shortening, the gladiators came
        # in pairs and a player fell to them.
        wave_order=["Gladiator_North", "Guard_NorthEast", "Gladiator_East", "Guard_NorthEast2",
                    "Gladiator_West", "Guard_NorthWest", "Captain_NorthWest"],
        first_wait=14,
        # One for each gladiator: seven guards in a row wore a player down.
        packs=3)


def challenge(d):
    """Challenge 0: the barracks yard; 1: the pit of guards and gladiators; 2:
    the keep's court with a shield. A captain waits in every one: the opening
    cutscene every challenge plays warns of him."""
    name = "Challenge%d" % d
    if d == 0:
        return arena(name, 11, WOOD, [0.66, 0.6, 0.48, 1], {
            0: [("captain", "Captain_North", {})],
            90: [("guard", "Guard_East", {})],
            270: [("guard", "Guard_West", {}), ("guard", "Guard_West2", {})],
        }, pillars=0)
    if d == 1:
        return arena(name, 13, [0.5, 0.44, 0.38, 1], SAND, {
            0: [("gladiator", "Gladiator_North", {"hitDelayTime": 3})],
            90: [("guard", "Guard_East", {}), ("guard", "Guard_East2", {})],
            270: [("gladiator", "Gladiator_West", {"hitDelayTime": 3})],
            315: [("captain", "Captain_NorthWest", {})],
        }, tiers=1, spectators=8)
    return arena(name, 14, STONE, [0.6, 0.6, 0.58, 1], {
        0: [("captain", "Captain_North", {})],
        45: [("shield", "Guard_NorthEastShield", {})],
        90: [("guard", "Guard_East", {})],
        270: [("guard", "Guard_West", {}), ("guard", "Guard_West2", {})],
    })
