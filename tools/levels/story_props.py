"""Props the story levels share: the enclosing walls, gate walls, chests, a key
on its stand, a terrace with a ramp, an open study pavilion."""
import math

from greybox import DARK_STONE, DARK_WOOD, PLASTER, STONE, WOOD, box, castle_wall, pickup, template

GOLD = [0.86, 0.7, 0.26, 1]


def chain_ring(level, name, x, z, y=0.0, next_ring=None, shown=False):
    """A ring of a chain under the level's "Rings" group: hidden until the one
    before is reached, except the first."""
    o = template("templates/gameplay/goal_ring.json", name, (x, y, z))
    if next_ring:
        o["overrides"] = {"#Ring": {"nextRing": {"ref": "/%s/Rings/%s" % (level, next_ring)}}}
    if not shown:
        o["active"] = False
    return o


def enclosure(x0, z0, x1, z1, gate_width=5.0, postern=None):
    """Four castle walls around the level, the south one open at the start road.
    postern: (x, width) of a small gate through the north wall, under a lintel."""
    g = gate_width / 2
    north = [castle_wall("WallNorth", x0, z1, x1, z1)]
    if postern:
        px, pw = postern
        north = [castle_wall("WallNorthWest", x0, z1, px - pw / 2, z1),
                 castle_wall("WallNorthEast", px + pw / 2, z1, x1, z1),
                 box("PosternLintel", (px, 3.4, z1), (pw + 0.6, 0.5, 1.2), DARK_WOOD, collider=False)]
    return {"name": "Walls", "children": [
        castle_wall("WallSouthWest", x0, z0, -g, z0),
        castle_wall("WallSouthEast", g, z0, x1, z0),
        *north,
        castle_wall("WallWest", x0, z0, x0, z1),
        castle_wall("WallEast", x1, z0, x1, z1),
    ]}


def chest(name, x, y, z, yaw=0):
    """A treasure chest: lacquered box, gold bands and lock."""
    return {"name": name, "position": [x, y, z], "rotation": [0, yaw, 0], "children": [
        box("Body", (0, 0.3, 0), (1.0, 0.6, 0.6), [0.45, 0.12, 0.08, 1]),
        box("Lid", (0, 0.66, 0), (1.04, 0.14, 0.64), [0.5, 0.14, 0.09, 1], collider=False),
        box("BandL", (-0.3, 0.36, 0), (0.06, 0.74, 0.66), GOLD, collider=False),
        box("BandR", (0.3, 0.36, 0), (0.06, 0.74, 0.66), GOLD, collider=False),
        box("Lock", (0, 0.45, -0.33), (0.12, 0.14, 0.04), GOLD, collider=False)]}


def key_on_stand(name, x, y, z):
    """The chest's key on a small stand, where the goal ring is."""
    return {"name": name, "position": [x, y, z], "children": [
        box("Stand", (0, 0.45, 0), (0.5, 0.9, 0.5), DARK_WOOD),
        box("Bow", (0, 1.02, 0), (0.12, 0.12, 0.03), GOLD, collider=False),
        box("Shaft", (0, 1.02, 0.13), (0.03, 0.03, 0.24), GOLD, collider=False),
        box("Bit", (0, 0.98, 0.23), (0.03, 0.07, 0.05), GOLD, collider=False)]}


def terrace(name, x, z, width, depth, height, ramp_width=4.0):
    """A raised stone terrace with a ramp up its south face, in its middle."""
    ramp_len = height / 0.45  # about 24 degrees
    angle = math.degrees(math.atan2(height, ramp_len))
    slope = math.hypot(height, ramp_len)
    return {"name": name, "position": [x, 0, z], "children": [
        box("Floor", (0, height / 2, 0), (width, height, depth), STONE),
        box("Ramp", (0, height / 2 - 0.05, -depth / 2 - ramp_len / 2), (ramp_width, 0.1, slope), DARK_STONE,
            rotation=(-angle, 0, 0)),
    ]}


def gate_wall(name, z, x0, x1, gap=4.0):
    g = gap / 2
    return [castle_wall(name + "W", x0, z, -g, z, height=3.5), castle_wall(name + "E", g, z, x1, z, height=3.5)]


def pavilion(name, x, z):
    """An open study: four posts, a roof, a desk with the documents on it."""
    posts = [box("Post%d" % i, (px, 1.5, pz), (0.3, 3, 0.3), DARK_WOOD)
             for i, (px, pz) in enumerate(((-3, -2.5), (3, -2.5), (-3, 2.5), (3, 2.5)))]
    return {"name": name, "position": [x, 0, z], "children": posts + [
        box("Platform", (0, 0.1, 0), (7, 0.2, 6), WOOD),
        box("Roof", (0, 3.2, 0), (8, 0.4, 7), [0.34, 0.2, 0.17, 1]),
        box("RoofTop", (0, 3.7, 0), (5, 0.6, 4), [0.34, 0.2, 0.17, 1], collider=False),
        box("BackWall", (0, 1.5, 2.9), (6, 2.6, 0.15), PLASTER),
        box("Desk", (0, 0.55, 1.5), (2.0, 0.7, 0.8), DARK_WOOD),
        box("Scrolls", (0.3, 0.96, 1.5), (0.6, 0.1, 0.35), [0.95, 0.92, 0.8, 1], collider=False),
        box("Seal", (-0.4, 0.95, 1.45), (0.12, 0.08, 0.12), [0.7, 0.1, 0.1, 1], collider=False),
    ]}


def start_kit():
    """Shurikens and arrows either side of the road at the start of a level."""
    return [pickup("surrikens", "Surrikens_Start", 1.8, 3), pickup("arrows", "Arrows_Start", -1.8, 3)]


CIVILIAN_LOOKS = {"male": "templates/npc/civilian_male.json", "female": "templates/npc/civilian_female.json",
                  "priest": "templates/npc/priest.json"}


def townsfolk(level, routes):
    """Civilians strolling among waypoints: the "Civillions" group and one
    waypoint group per route, all at the level's origin (civilians read their
    places as world positions). routes: {group name: (points, people)}, with
    points {name: (x, z)} in stroll order and people [(look, name, x, z)]."""
    groups, folk = [], []
    for group, (points, people) in routes.items():
        groups.append({"name": group, "children": [{"name": n, "position": [x, 0, z]}
                                                   for n, (x, z) in points.items()]})
        folk += [template(CIVILIAN_LOOKS[look], name, (x, 0, z),
                          overrides={"#CivillionAI": {"patrolWayPoints": {"ref": "/%s/%s" % (level, group)}}})
                 for look, name, x, z in people]
    return groups + [{"name": "Civillions", "children": folk}]
