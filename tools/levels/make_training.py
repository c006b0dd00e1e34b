#!/usr/bin/env python3
"""Writes assets/scenes/Training.json, the training yard. Run from the
repository root after editing the layout below.

A fenced yard with one path from the start past each station: melee dummies,
a low wall to vault, a high wall, a balance beam (layer 9) beside a long wall
for wall runs, and the range with pickups on its firing line and dummies down
range. The hero starts at the south end facing north (+Z)."""
from greybox import box, wall, write
from training_pool import pool
from training_steps import feet_station
from training_climb import climbing_wall

START = (0, 0, -19)
YARD = (36, 48)  # x by z, centred on the origin

SAND = [0.74, 0.66, 0.5, 1]
GRASS = [0.45, 0.55, 0.36, 1]
WOOD = [0.42, 0.29, 0.17, 1]
STONE = [0.62, 0.6, 0.56, 1]
PLASTER = [0.82, 0.78, 0.7, 1]
STRAW = [0.86, 0.76, 0.45, 1]
BEAM = [0.5, 0.34, 0.2, 1]

# Straw targets: melee pair in the open, three down range for bow and shuriken.
# All face south (towards the start and the firing line).
TARGETS = {
    "MeleeLeft": (-2.5, 0, -13),
    "MeleeRight": (2.5, 0, -13),
    "RangeLeft": (-4, 0, 20),
    "RangeMiddle": (0, 0, 21.5),
    "RangeRight": (4, 0, 19.5),
}
PICKUPS = {
    "Arrows_Start": ("arrows_pickup", (-1.5, 0, -16.5)),
    "Surrikens_Start": ("surrikens_pickup", (1.5, 0, -16.5)),
    "Arrows_Range": ("arrows_pickup", (-2, 0, 13)),
    "Surrikens_Range": ("surrikens_pickup", (2, 0, 13)),
}


def fence():
    w, d = YARD
    hx, hz = w / 2, d / 2
    sides = []
    for name, pos, length, along_x in (
        ("North", (0, 0, hz), w, True),
        ("South", (0, 0, -hz), w, True),
        ("East", (hx, 0, 0), d, False),
        ("West", (-hx, 0, 0), d, False),
    ):
        size = [length, 1.2, 0.15] if along_x else [0.15, 1.2, length]
        comps = [{"type": "BoxCollider", "size": size, "center": [0, 0.6, 0]}]
        for y in (0.45, 0.95):  # two rails
            rail = [length, 0.1, 0.06] if along_x else [0.06, 0.1, length]
            comps.append({"type": "MeshRenderer", "primitive": 0, "size": rail, "center": [0, y, 0], "color": WOOD})
        n = int(length // 3)
        for i in range(n + 1):
            t = -length / 2 + i * length / n
            c = [t, 0.6, 0] if along_x else [0, 0.6, t]
            comps.append({"type": "MeshRenderer", "primitive": 0, "size": [0.14, 1.2, 0.14], "center": c, "color": WOOD})
        sides.append({"name": "Fence" + name, "position": list(pos), "components": comps})
    return {"name": "Fence", "children": sides}


def ground():
    w, d = YARD
    return [
        {
            "name": "Ground",
            "components": [
                {"type": "MeshRenderer", "primitive": 4, "size": [w + 60, 0, d + 60], "color": GRASS, "castShadows": False},
                {"type": "BoxCollider", "size": [w + 60, 1, d + 60], "center": [0, -0.5, 0]},
            ],
        },
        {
            "name": "Yard",
            "position": [0, 0.01, 0],
            "components": [{"type": "MeshRenderer", "primitive": 4, "size": [w - 0.4, 0, d - 0.4], "color": SAND, "castShadows": False}],
        },
        {
            # The path from the start to the range, and the range's firing line.
            "name": "Path",
            "position": [0, 0.02, -2],
            "components": [
                {"type": "MeshRenderer", "primitive": 4, "size": [2.2, 0, 36], "color": [0.66, 0.56, 0.4, 1], "castShadows": False},
                {"type": "MeshRenderer", "primitive": 4, "size": [10, 0, 0.25], "center": [0, 0.005, 16.5], "color": [0.95, 0.95, 0.92, 1], "castShadows": False},
            ],
        },
    ]


def stations():
    s = [
        # Knee-high for a vault: about 1.2 m, across the path.
        wall("LowWall", 0, -7, 4, 1.2, 0.4, STONE),
        # Too high to vault: about 2.5 m, across the path; go round or climb.
        wall("HighWall", 0, -1, 4, 2.5, 0.5, STONE),
        # A long wall for wall runs, the path beside it: 12 m by 3 m.
        wall("LongWall", 5, 8, 0.5, 3, 12, PLASTER),
    ]
    # Balance beam on layer 9 with a ramp at each end.
    beam = {"name": "BalanceBeam", "position": [-5, 0, 8], "children": [
        box("Beam", (0, 0.15, 0), (0.3, 0.3, 8), BEAM, layer=9),
        box("RampSouth", (0, 0.15, -4.74), (0.5, 0.08, 1.53), BEAM, rotation=(-11.3, 0, 0)),
        box("RampNorth", (0, 0.15, 4.74), (0.5, 0.08, 1.53), BEAM, rotation=(11.3, 0, 0)),
    ]}
    s.append(beam)
    # Straw bales behind the range to catch what flies past.
    s.append(wall("Backstop", 0, 23, 14, 1.6, 1.0, STRAW))
    s.append(climbing_wall())
    return s


def targets():
    return {"name": "Targets", "children": [
        {"template": "templates/weapons/straw_target.json", "name": "StrawTarget_" + name,
         "position": list(pos), "rotation": [0, 180, 0]}
        for name, pos in TARGETS.items()]}


def pickups():
    return {"name": "Pickups", "children": [
        {"template": "templates/weapons/%s.json" % tmpl, "name": name, "position": list(pos)}
        for name, (tmpl, pos) in PICKUPS.items()]}


def scene():
    return {"objects": [
        {"name": "Look", "components": [{
            "type": "RenderSettings", "skyColor": [0.56, 0.7, 0.88, 1], "fogColor": [0.7, 0.77, 0.86, 1],
            "fogDensity": 0.01, "ambientColor": [0.4, 0.42, 0.5, 1]}]},
        {"name": "Sun", "rotation": [50, 30, 0], "components": [{
            "type": "Light", "color": [1, 0.95, 0.86, 1], "intensity": 1.0, "shadowStrength": 0.75, "shadowDistance": 40}]},
        {"name": "CameraRig", "tag": "MainCamera", "position": [START[0], 3, START[2] - 5.5], "rotation": [12, 0, 0],
         "components": [{"type": "Camera", "fieldOfView": 60, "farClip": 220}]},
        {"template": "templates/ninja.json", "position": list(START),
         "overrides": {"#HeroCamera": {"cam": {"ref": "/CameraRig"}}}},
        {"template": "templates/gameplay/hud_canvas.json"},
        {"name": "TrainingYard",
         "children": ground() + [fence()] + stations() + [targets(), pickups(), pool(), feet_station()]},
    ]}


HEADER = """// Generated by tools/levels/make_training.py; edit that and run it again.
// The training yard: kage --scene Training. No objective and no end: the hero
// starts at the south end and the path leads past each station to the range.
"""


def main():
    write("assets/scenes/Training.json", HEADER, scene())


if __name__ == "__main__":
    main()
