"""Greybox pieces for level scripts: boxes, walls, buildings, props, guards,
pickups and the JSON writer that lays them out as the hand-written files do."""
import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")

SAND = [0.74, 0.66, 0.5, 1]
GRASS = [0.45, 0.55, 0.36, 1]
WOOD = [0.42, 0.29, 0.17, 1]
DARK_WOOD = [0.3, 0.2, 0.13, 1]
STONE = [0.62, 0.6, 0.56, 1]
DARK_STONE = [0.48, 0.46, 0.44, 1]
PLASTER = [0.86, 0.84, 0.78, 1]
ROOF = [0.34, 0.2, 0.17, 1]
HEDGE = [0.22, 0.4, 0.22, 1]
PATH = [0.78, 0.69, 0.5, 1]
GRAVEL = [0.7, 0.68, 0.62, 1]
STRAW = [0.86, 0.76, 0.45, 1]


def box(name, pos, size, color, layer=None, rotation=None, collider=True, shadows=True):
    o = {"name": name, "position": list(pos)}
    if rotation:
        o["rotation"] = list(rotation)
    if layer is not None:
        o["layer"] = layer
    r = {"type": "MeshRenderer", "primitive": 0, "size": list(size), "color": color}
    if not shadows:
        r["castShadows"] = False
    comps = [r]
    if collider:
        comps.append({"type": "BoxCollider", "size": list(size)})
    o["components"] = comps
    return o


def wall(name, x, z, width, height, depth, color, rotation=None):
    """A wall standing on the ground, centred on (x, z)."""
    return box(name, (x, height / 2, z), (width, height, depth), color, rotation=rotation)


def floor(name, x, z, width, depth, color, y=0.01):
    """A coloured patch on the ground: no collider, no shadow."""
    return {"name": name, "position": [x, y, z], "components": [
        {"type": "MeshRenderer", "primitive": 4, "size": [width, 0, depth], "color": color, "castShadows": False}]}


def ground(size, color=GRASS):
    """The level's ground: one collider under everything."""
    return {"name": "Ground", "components": [
        {"type": "MeshRenderer", "primitive": 4, "size": [size, 0, size], "color": color, "castShadows": False},
        {"type": "BoxCollider", "size": [size, 1, size], "center": [0, -0.5, 0]}]}


def castle_wall(name, x0, z0, x1, z1, height=4.5, thick=1.0):
    """A straight plastered wall with a stone foot and a tiled cap, from (x0, z0) to (x1, z1), axis-aligned."""
    along_x = abs(x1 - x0) >= abs(z1 - z0)
    length = abs(x1 - x0) if along_x else abs(z1 - z0)
    cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
    size = [length, height, thick] if along_x else [thick, height, length]
    cap = [length + 0.4, 0.35, thick + 0.5] if along_x else [thick + 0.5, 0.35, length + 0.4]
    foot = [length, 0.8, thick + 0.1] if along_x else [thick + 0.1, 0.8, length]
    return {"name": name, "position": [cx, 0, cz], "components": [
        {"type": "MeshRenderer", "primitive": 0, "size": size, "center": [0, height / 2, 0], "color": PLASTER},
        {"type": "MeshRenderer", "primitive": 0, "size": foot, "center": [0, 0.4, 0], "color": DARK_STONE},
        {"type": "MeshRenderer", "primitive": 0, "size": cap, "center": [0, height + 0.17, 0], "color": ROOF},
        {"type": "BoxCollider", "size": size, "center": [0, height / 2, 0]}]}


def building(name, x, z, width, depth, height=3.5, yaw=0, wall_color=PLASTER, door=None):
    """A house: walls, a beam under the eaves, an overhanging roof. door: which
    side shows a (painted) door, "south" or "north"."""
    comps = [
        {"type": "MeshRenderer", "primitive": 0, "size": [width, height, depth], "center": [0, height / 2, 0], "color": wall_color},
        {"type": "MeshRenderer", "primitive": 0, "size": [width + 0.1, 0.25, depth + 0.1], "center": [0, height - 0.12, 0], "color": DARK_WOOD},
        {"type": "MeshRenderer", "primitive": 0, "size": [width + 1.2, 0.5, depth + 1.2], "center": [0, height + 0.25, 0], "color": ROOF},
        {"type": "MeshRenderer", "primitive": 0, "size": [width * 0.6, 0.8, depth * 0.6], "center": [0, height + 0.9, 0], "color": ROOF},
        {"type": "BoxCollider", "size": [width, height, depth], "center": [0, height / 2, 0]},
    ]
    if door:
        s = -1 if door == "south" else 1
        comps.append({"type": "MeshRenderer", "primitive": 0, "size": [1.6, 2.4, 0.08],
                      "center": [0, 1.2, s * (depth / 2 + 0.02)], "color": DARK_WOOD})
    o = {"name": name, "position": [x, 0, z], "components": comps}
    if yaw:
        o["rotation"] = [0, yaw, 0]
    return o


def hedge(name, x, z, width, depth, height=1.1):
    return box(name, (x, height / 2, z), (width, height, depth), HEDGE)


def crates(name, x, z, yaw=0):
    """A stack of three crates: cover a crouching ninja can hide behind."""
    c = [0.55, 0.4, 0.26, 1]
    return {"name": name, "position": [x, 0, z], "rotation": [0, yaw, 0], "children": [
        box("Crate0", (0, 0.5, 0), (1, 1, 1), c),
        box("Crate1", (1.1, 0.5, 0.3), (1, 1, 1), c, rotation=(0, 20, 0)),
        box("Crate2", (0.5, 1.5, 0.15), (1, 1, 1), c, rotation=(0, 40, 0))]}


def barrels(name, x, z):
    c = [0.45, 0.32, 0.22, 1]
    return {"name": name, "position": [x, 0, z], "children": [
        {"name": "Barrel%d" % i, "position": [dx, 0.6, dz], "components": [
            {"type": "MeshRenderer", "primitive": 3, "size": [0.8, 1.2, 0], "color": c},
            {"type": "CapsuleCollider", "radius": 0.4, "height": 1.2}]}
        for i, (dx, dz) in enumerate(((0, 0), (0.85, 0.2), (0.35, 0.8)))]}


def bench(name, x, z, yaw=0):
    """A low seat a guard can sit on (0.45 m)."""
    return {"name": name, "position": [x, 0, z], "rotation": [0, yaw, 0], "children": [
        box("Seat", (0, 0.42, 0), (1.6, 0.08, 0.45), WOOD, collider=False),
        box("LegL", (-0.65, 0.2, 0), (0.1, 0.4, 0.4), DARK_WOOD, collider=False),
        box("LegR", (0.65, 0.2, 0), (0.1, 0.4, 0.4), DARK_WOOD, collider=False)]}


def template(path, name, pos, yaw=0, scale=None, overrides=None):
    o = {"template": path, "name": name, "position": list(pos)}
    if yaw:
        o["rotation"] = [0, yaw, 0]
    if scale:
        o["scale"] = [scale, scale, scale]
    if overrides:
        o["overrides"] = overrides
    return o


def lantern(name, x, z):
    return template("templates/gameplay/lantern.json", name, (x, 0, z))


def tree(name, x, z, scale=1.0):
    return template("templates/gameplay/tree.json", name, (x, 0, z), scale=scale if scale != 1.0 else None)


def pickup(kind, name, x, z, y=0):
    """kind: "arrows" or "surrikens"."""
    return template("templates/weapons/%s_pickup.json" % kind, name, (x, y, z))


def ring(x, z, y=0):
    return template("templates/gameplay/goal_ring.json", "GoalRing", (x, y, z))


GUARD_LOOKS = {"guard": "templates/npc/guard.json", "captain": "templates/npc/captain.json",
               "shield": "templates/npc/shield_guard.json", "gladiator": "templates/npc/gladiator.json"}


def guard(look, name, pos, yaw=0, level=None, waypoints=(), **fields):
    """A guard of a look ("guard", "captain", "shield") with EnemyAI fields.
    waypoints: names of objects under the level's "Waypoints" group."""
    ai = dict(fields)
    if waypoints:
        ai["patrolWayPoints"] = [{"ref": "/%s/Waypoints/%s" % (level, w)} for w in waypoints]
    return template(GUARD_LOOKS[look], name, pos, yaw, overrides={"#EnemyAI": ai} if ai else None)


def waypoints(points):
    """The patrol points: {"name": (x, z)}."""
    return {"name": "Waypoints", "children": [{"name": n, "position": [x, 0, z]} for n, (x, z) in points.items()]}


def dump(v, indent=0):
    """JSON with one line per leaf object (a component, a small object) and
    nested objects indented, as the hand-written scenes look."""
    flat = json.dumps(v, separators=(", ", ": "))
    if len(flat) + indent <= 110 or not isinstance(v, (dict, list)):
        return flat
    pad, inner = " " * indent, " " * (indent + 2)
    if isinstance(v, list):
        return "[\n" + ",\n".join(inner + dump(e, indent + 2) for e in v) + "\n" + pad + "]"
    return "{\n" + ",\n".join(inner + json.dumps(k) + ": " + dump(e, indent + 2) for k, e in v.items()) + "\n" + pad + "}"


def write(relative, header, value):
    with open(os.path.join(ROOT, relative), "w") as f:
        f.write(header)
        f.write(dump(value))
        f.write("\n")
