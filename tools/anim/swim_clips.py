"""The hero in water: his clips (assets/anim/hero/swim/) and the swim controller
(assets/anim/hero_swim.controller.json). make_hero_anims.py writes them.

The Swim step moves him by velocity, so no clip has root motion. He floats
with his origin about 1.6 m under the surface: the surface clips raise the
hips so head and back break the water. The dive tilt pitches the hips about
his right on top of whichever pose plays, so the strokes lie prone and the
tilt only steepens them.
"""
import os

import clip_writer
from hero_poses import merge

# Treading water upright: hips raised so the head stays out, legs pedalling,
# forearms sculling at the surface.
TREAD = {
    "hips": {"pos": [0, 1.2, 0], "rot": [8, 0, 0]}, "spine": [4, 0, 0], "chest": [0, 0, 0], "head": [-10, 0, 0],
    "leftUpperArm": [-30, 0, -55], "leftLowerArm": [-50, 0, 0], "leftHand": [0, 0, -20],
    "rightUpperArm": [-30, 0, 55], "rightLowerArm": [-50, 0, 0], "rightHand": [0, 0, 20],
    "leftUpperLeg": [-45, 0, -8], "leftLowerLeg": [80, 0, 0], "leftFoot": [30, 0, 0],
    "rightUpperLeg": [5, 0, 8], "rightLowerLeg": [35, 0, 0], "rightFoot": [30, 0, 0],
}
TREAD_SWEEP = {"leftUpperArm": [-40, 0, -70], "leftLowerArm": [-30, 0, 0],
               "rightUpperArm": [-40, 0, 70], "rightLowerArm": [-30, 0, 0]}

# Front crawl on the surface: prone, back just under the water, face down.
PRONE_SURFACE = {"hips": {"pos": [0, 1.42, 0], "rot": [82, 0, 0]}, "spine": [0, 0, 0], "chest": [0, 0, 0],
                 "head": [-25, 0, 0]}
CRAWL_REACH = merge(PRONE_SURFACE, {
    "chest": [0, 10, 6], "head": [-25, 25, 0],
    "leftUpperArm": [-175, 0, -5], "leftLowerArm": [-5, 0, 0],
    "rightUpperArm": [25, 0, 10], "rightLowerArm": [-15, 0, 0],
    "leftUpperLeg": [-12, 0, 0], "leftLowerLeg": [10, 0, 0], "leftFoot": [60, 0, 0],
    "rightUpperLeg": [10, 0, 0], "rightLowerLeg": [25, 0, 0], "rightFoot": [60, 0, 0],
})
# Mid-stroke: the left arm pulls under the body, the right recovers bent over the water.
CRAWL_PULL = merge(PRONE_SURFACE, {
    "leftUpperArm": [-90, 0, -5], "leftLowerArm": [-30, 0, 0],
    "rightUpperArm": [-80, 0, 70], "rightLowerArm": [-100, 0, 0],
    "leftUpperLeg": [8, 0, 0], "leftLowerLeg": [20, 0, 0], "leftFoot": [60, 0, 0],
    "rightUpperLeg": [-8, 0, 0], "rightLowerLeg": [12, 0, 0], "rightFoot": [60, 0, 0],
})

# Breaststroke under water: fully prone, glide, sweep, frog kick.
PRONE_UNDER = {"hips": {"pos": [0, 1.0, 0], "rot": [86, 0, 0]}, "spine": [0, 0, 0], "chest": [0, 0, 0],
               "head": [-20, 0, 0]}
GLIDE = merge(PRONE_UNDER, {
    "leftUpperArm": [-175, 0, -3], "leftLowerArm": [0, 0, 0], "rightUpperArm": [-175, 0, 3], "rightLowerArm": [0, 0, 0],
    "leftUpperLeg": [0, 0, -3], "leftLowerLeg": [0, 0, 0], "leftFoot": [60, 0, 0],
    "rightUpperLeg": [0, 0, 3], "rightLowerLeg": [0, 0, 0], "rightFoot": [60, 0, 0],
})
SWEEP = merge(PRONE_UNDER, {
    "leftUpperArm": [-100, 0, -75], "leftLowerArm": [-20, 0, 0], "rightUpperArm": [-100, 0, 75], "rightLowerArm": [-20, 0, 0],
    "leftUpperLeg": [-10, 0, -5], "leftLowerLeg": [10, 0, 0], "leftFoot": [50, 0, 0],
    "rightUpperLeg": [-10, 0, 5], "rightLowerLeg": [10, 0, 0], "rightFoot": [50, 0, 0],
})
TUCK_KICK = merge(PRONE_UNDER, {
    "head": [-30, 0, 0],
    "leftUpperArm": [-60, 0, -20], "leftLowerArm": [-120, 0, 0], "rightUpperArm": [-60, 0, 20], "rightLowerArm": [-120, 0, 0],
    "leftUpperLeg": [-55, 0, -35], "leftLowerLeg": [110, 0, 0], "leftFoot": [-10, 0, -20],
    "rightUpperLeg": [-55, 0, 35], "rightLowerLeg": [110, 0, 0], "rightFoot": [-10, 0, 20],
})
# Hovering under water: half prone, slow sculls.
HOVER = {
    "hips": {"pos": [0, 1.0, 0], "rot": [40, 0, 0]}, "spine": [5, 0, 0], "chest": [0, 0, 0], "head": [-30, 0, 0],
    "leftUpperArm": [-60, 0, -40], "leftLowerArm": [-40, 0, 0], "rightUpperArm": [-60, 0, 40], "rightLowerArm": [-40, 0, 0],
    "leftUpperLeg": [-20, 0, -6], "leftLowerLeg": [40, 0, 0], "leftFoot": [40, 0, 0],
    "rightUpperLeg": [0, 0, 6], "rightLowerLeg": [20, 0, 0], "rightFoot": [40, 0, 0],
}
HOVER_SCULL = {"leftUpperArm": [-50, 0, -60], "leftLowerArm": [-25, 0, 0],
               "rightUpperArm": [-50, 0, 60], "rightLowerArm": [-25, 0, 0]}

POSES = {"tread": TREAD, "crawl_reach": CRAWL_REACH, "crawl_pull": CRAWL_PULL, "glide": GLIDE, "sweep": SWEEP,
         "tuck_kick": TUCK_KICK, "hover": HOVER}

CLIPS = {
    "float_idle": {"length": 2.0, "loop": True, "keys": [
        (0, "tread"), (0.5, "tread", TREAD_SWEEP), (1.0, "~tread"), (1.5, "~tread", TREAD_SWEEP), (2.0, "tread")]},
    "swim_surface": {"length": 1.2, "loop": True, "keys": [
        (0, "crawl_reach"), (0.3, "crawl_pull"), (0.6, "~crawl_reach"), (0.9, "~crawl_pull"), (1.2, "crawl_reach")]},
    "swim_under": {"length": 1.6, "loop": True, "keys": [
        (0, "glide"), (0.5, "sweep"), (0.85, "tuck_kick"), (1.15, "glide"), (1.6, "glide")]},
    "hover_under": {"length": 2.4, "loop": True, "keys": [
        (0, "hover"), (0.6, "hover", HOVER_SCULL), (1.2, "~hover"), (1.8, "~hover", HOVER_SCULL), (2.4, "hover")]},
}

# Wading: the walking cycles with the arms raised over the water.
WADE_ARMS = {"leftUpperArm": [-25, 0, -40], "leftLowerArm": [-45, 0, 0],
             "rightUpperArm": [-25, 0, 40], "rightLowerArm": [-45, 0, 0]}
WADE_TREE = [("idle", [0, 0]), ("walking", [0, 1]), ("walk_back", [0, -1]), ("walk_left", [-1, 0]),
             ("walk_right", [1, 0])]

WADE_PACE = round(2.5 / 1.5, 2)
FOLDER = "hero/swim/"
# He wades while his feet touch a bottom shallower than his floating depth;
# under water once well below it, back at the surface once near it again.
SHALLOW = "WaterLevel < 1.6"
DIVE_IN, DIVE_OUT = "WaterLevel > 2.2", "WaterLevel < 1.9"


def clip(name):
    return "anim/" + FOLDER + name + ".clip.json"


def strokes(still, stroke):
    """Still at rest, the stroke whichever way he pushes: the Swim step moves him, not the clip."""
    at = [[0, 0], [0, 1], [0, -1], [-1, 0], [1, 0]]
    return {"x": "AxisX", "y": "AxisY",
            "motions": [{"clip": clip(still if i == 0 else stroke), "at": a} for i, a in enumerate(at)]}


CONTROLLER = {
    "parameters": {
        "AxisX": "float", "AxisY": "float", "MouseX": "float", "WaterLevel": "float",
        "Grounded": {"type": "bool", "default": True},
        # The put-away on entry clears the drawn weapon's bool on this controller.
        "Sword": "bool", "Bow": "bool", "Rifle": "bool", "Pistol": "bool",
    },
    "layers": [{
        "name": "Base", "entry": "Swim.Surface",
        "states": [
            {"name": "Swim.Surface", "tag": "Swim", "blend2d": strokes("float_idle", "swim_surface")},
            {"name": "Swim.Under", "tag": "Swim", "blend2d": strokes("hover_under", "swim_under")},
            # The walks cover 1.5 m/s; he wades at the swimming speed.
            {"name": "Wade", "tag": "Wade", "speed": WADE_PACE, "blend2d": {"x": "AxisX", "y": "AxisY", "motions": [
                {"clip": clip("wade_" + n), "at": a} for n, a in WADE_TREE]}},
        ],
        "transitions": [
            {"from": "Swim.Surface", "to": "Wade", "conditions": ["Grounded", SHALLOW], "duration": 0.4},
            {"from": "Swim.Under", "to": "Wade", "conditions": ["Grounded", SHALLOW], "duration": 0.4},
            {"from": "Wade", "to": "Swim.Surface", "conditions": ["!Grounded"], "duration": 0.4},
            {"from": "Swim.Surface", "to": "Swim.Under", "conditions": [DIVE_IN], "duration": 0.5},
            {"from": "Swim.Under", "to": "Swim.Surface", "conditions": [DIVE_OUT], "duration": 0.5},
        ],
    }],
}


def write_all(write, armed_json):
    """Writes the clips and the controller through the generator's writer; returns what it wrote."""
    written = {write(FOLDER + n + ".clip.json", clip_writer.clip_json(n, e, CLIPS, POSES)) for n, e in CLIPS.items()}
    for base, _ in WADE_TREE:
        written.add(write(FOLDER + "wade_" + base + ".clip.json", armed_json("wade", base, WADE_ARMS),
                          "// From locomotion/" + base + ".clip.json, the arms over the water.\n"))
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "anim", FOLDER)
    for old in os.listdir(folder):
        if FOLDER + old not in written:
            os.remove(os.path.join(folder, old))
    write("hero_swim.controller.json", CONTROLLER,
          "// The hero in water: floating and stroking at the surface, swimming under it, wading.\n")
    return written
