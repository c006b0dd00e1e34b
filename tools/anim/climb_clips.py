"""The hero's climbing: poses, clips (assets/anim/hero/climb/) and the climb
controller (assets/anim/hero_climb.controller.json).

While he climbs the code moves his body and holds it where a hang needs it:
the grip edge 2.12 m above his origin and the face 0.2 m in front of it. So the
hanging poses reach for that edge with both hands (arm_ik) and brace the feet
on the face below it (leg_ik); the overhang's hang lets the legs swing free.
The code reads the tags "Pre" (the wind-up before a reach: it waits), "Top"
(the pull-up: it lifts him by the clip's normalised time), "Oh" (the overhang
swing: no moves meanwhile); the hang-move cycle's first half is the quick one
(the leading hand's), the second the slow one.
"""
import math
import os

import clip_writer
import leg_ik
from hero_controller import go
from hero_poses import ARMS_BACK, POSES, REACH_UP, STAND, crouch, merge

GRIP = (0.25, 2.13, 0.21)  # right hand's grip on the edge, in his frame
FACE = 0.2                 # the face he hangs on, ahead of his origin
HANG_HIPS = 1.12
SHOULDER = (0.2, 0.47, 0.0)  # above the hips, while the spine is straight
UPPER_ARM, FOREARM = 0.28, 0.33  # the forearm to the middle of the hand


def _norm(v):
    n = math.sqrt(sum(c * c for c in v))
    return [c / n for c in v]


def _sub(a, b):
    return [x - y for x, y in zip(a, b)]


def arm_ik(side, hips_y, grip):
    """One arm's two bones putting the middle of the hand on `grip` (his frame,
    spine straight), the elbow out to the side and back."""
    s = -1 if side == "left" else 1
    shoulder = [s * SHOULDER[0], hips_y + SHOULDER[1], SHOULDER[2]]
    to = _sub(grip, shoulder)
    d = min(math.sqrt(sum(c * c for c in to)), UPPER_ARM + FOREARM - 1e-3)
    u = _norm(to)
    x = (UPPER_ARM ** 2 - FOREARM ** 2 + d * d) / (2 * d)
    h = math.sqrt(max(0.0, UPPER_ARM ** 2 - x * x))
    out = [s * 1.0, 0.0, -1.0]
    w = _norm(_sub(out, [u[i] * sum(p * q for p, q in zip(out, u)) for i in range(3)]))
    elbow = [shoulder[i] + u[i] * x + w[i] * h for i in range(3)]
    hand = [shoulder[i] + u[i] * d for i in range(3)]
    upper = leg_ik.aim(_sub(elbow, shoulder), [-c for c in w])
    local = leg_ik._apply(leg_ik._t(leg_ik.rotation(upper)), _sub(hand, elbow))
    lower = leg_ik.aim(local, [0, 0, 1])
    return {side + "UpperArm": upper, side + "LowerArm": lower, side + "Hand": [0, 0, 0]}


def hang(left=(0, 0, 0), right=(0, 0, 0), hips_dy=0.0, feet="wall", legs=None, neck=(-15, 0, 0)):
    """Both hands on the edge (each shifted by its offset), the feet braced on
    the face below ("wall") or hanging ("free")."""
    hy = HANG_HIPS + hips_dy
    pose = {"hips": {"pos": [0, round(hy, 3), 0], "rot": [0, 0, 0]}, "spine": [0, 0, 0], "chest": [0, 0, 0],
            "neck": list(neck)}
    for side, off in (("left", left), ("right", right)):
        s = -1 if side == "left" else 1
        grip = [s * GRIP[0] + off[0], GRIP[1] + off[1], GRIP[2] + off[2]]
        pose.update(arm_ik(side, hy, grip))
    if feet == "wall":
        pose.update(leg_ik.leg("left", [0, hy, 0], [0, 0, 0], (-0.12, FACE - 0.17, 0.12), -10))
        pose.update(leg_ik.leg("right", [0, hy, 0], [0, 0, 0], (0.12, FACE - 0.17, 0.24), -10))
    else:
        pose.update({s + p: [0, 0, 0] for s in ("left", "right") for p in ("UpperLeg", "LowerLeg", "Foot")})
    if legs:
        pose.update(legs)
    return pose


def wall_hold(left_y, right_y, left_foot, right_foot):
    """On a wall face: hands at their heights (metres off the hang grip), feet at theirs."""
    pose = hang((0, left_y, 0), (0, right_y, 0))
    pose.update(leg_ik.leg("left", [0, HANG_HIPS, 0], [0, 0, 0], (-0.12, FACE - 0.2, left_foot), -10))
    pose.update(leg_ik.leg("right", [0, HANG_HIPS, 0], [0, 0, 0], (0.12, FACE - 0.2, right_foot), -10))
    return pose


CLIMB_POSES = dict(POSES, **{
    "hang": hang(),
    "hang_free": hang(feet="free", neck=(-20, 0, 0)),
    "hang_sway": hang(hips_dy=-0.015, neck=(-12, 0, 0)),
    "reach_crouch": merge(STAND, crouch(0.78, 10), ARMS_BACK, {"spine": [20, 0, 0]}),
    "reach_stretch": merge(STAND, REACH_UP, {"hips": {"pos": [0, 1.05, 0]}, "leftFoot": [40, 0, 0],
                                             "rightFoot": [40, 0, 0], "neck": [-20, 0, 0]}),
    # Pushing down on the edge at the waist as the code lifts him past it.
    "pull_chest": hang((0, -1.1, 0.05), (0, -1.1, 0.05), feet="free", neck=(10, 0, 0),
                       legs={"leftUpperLeg": [-45, 0, 0], "leftLowerLeg": [70, 0, 0], "rightUpperLeg": [-10, 0, 0],
                             "rightLowerLeg": [30, 0, 0]}),
    # Crouched on the top, hands on it ahead of the knees.
    "on_top": merge(STAND, crouch(0.6, 25), {"spine": [35, 0, 0], "neck": [-30, 0, 0],
                                             "leftUpperArm": [-55, 0, -10], "leftLowerArm": [-10, 0, 0],
                                             "rightUpperArm": [-55, 0, 10], "rightLowerArm": [-10, 0, 0]}),
})


def clips():
    shimmy = [(0, "hang"), (0.25, "hang", hang(left=(-0.08, 0, 0), right=(0.16, 0.09, -0.04))),
              (0.5, "hang", hang(left=(-0.14, 0, 0), right=(0.12, 0, 0))),
              (0.75, "hang", hang(left=(-0.04, 0.08, -0.04), right=(0.05, 0, 0))), (1.0, "hang")]
    swing = [(0, "hang_free", {"leftUpperLeg": [-35, 0, 0], "rightUpperLeg": [-30, 0, 0],
                               "leftLowerLeg": [20, 0, 0], "rightLowerLeg": [25, 0, 0]}),
             (0.4, "hang_free", {"leftUpperLeg": [20, 0, 0], "rightUpperLeg": [15, 0, 0]}),
             (0.8, "hang_free", {"leftUpperLeg": [-10, 0, 0], "rightUpperLeg": [-8, 0, 0]}),
             (1.2, "hang_free")]
    up = [(0, "hang", wall_hold(0.1, -0.25, 0.25, 0.6)), (0.5, "hang", wall_hold(-0.25, 0.1, 0.6, 0.25)),
          (1.0, "hang", wall_hold(0.1, -0.25, 0.25, 0.6))]
    return {
        "climb_start": {"length": 0.3, "keys": [(0, "stand"), (0.3, "stand")]},
        # Up to a ledge: a crouch, then a spring with the arms up into the hang.
        "reach_up_pre": {"length": 0.3, "keys": [(0, "stand"), (0.3, "reach_crouch")]},
        "reach_up": {"length": 0.5, "keys": [(0, "reach_crouch"), (0.2, "reach_stretch"), (0.5, "hang")]},
        "reach_short_pre": {"length": 0.15, "keys": [(0, "stand"), (0.15, "stand", crouch(0.9, 5))]},
        "reach_short": {"length": 0.4, "keys": [(0, "stand", crouch(0.9, 5)), (0.15, "reach_stretch"), (0.4, "hang")]},
        # Down to a ledge below: a dip on the arms, let go, catch it.
        "reach_down_pre": {"length": 0.25, "keys": [(0, "hang"), (0.25, "hang", hang(hips_dy=0.12))]},
        "reach_down": {"length": 0.45, "keys": [(0, "hang_free", hang(feet="free", hips_dy=0.12)),
                                                 (0.2, "hang_free"), (0.45, "hang")]},
        "reach_down_short_pre": {"length": 0.15, "keys": [(0, "hang"), (0.15, "hang", hang(hips_dy=0.06))]},
        "reach_down_short": {"length": 0.35, "keys": [(0, "hang", hang(hips_dy=0.06)), (0.35, "hang")]},
        # Hanging: still, moving hand over hand, at an end of the edge.
        "hang_idle": {"length": 1.0, "loop": True, "keys": [(0, "hang"), (0.5, "hang_sway"), (1.0, "hang")]},
        "hang_right": {"length": 1.0, "loop": True, "keys": shimmy},
        "hang_left": {"mirror_of": "hang_right"},
        "hang_end_right": {"length": 1.0, "loop": True,
                           "keys": [(0, "hang", hang(neck=(-10, 35, 0))), (0.5, "hang", hang(neck=(-10, 40, 0))),
                                    (1.0, "hang", hang(neck=(-10, 35, 0)))]},
        "hang_end_left": {"mirror_of": "hang_end_right"},
        # Round a corner: the leading hand goes round first, the other follows.
        "corner_right": {"length": 1.2, "keys": [(0, "hang"), (0.35, "hang", hang(right=(0.18, 0.1, -0.05),
                                                                                   neck=(-10, 25, 0))),
                                                 (0.8, "hang", hang(left=(0.1, 0.08, -0.04))), (1.2, "hang")]},
        "corner_left": {"mirror_of": "corner_right"},
        # No face under an overhang: the legs swing out and settle.
        "overhang_swing": {"length": 1.2, "keys": swing},
        # On a wall face: hands and feet in turn.
        "wall_idle": {"length": 1.0, "loop": True, "keys": [(0, "hang", wall_hold(0.1, -0.25, 0.25, 0.6)),
                                                            (1.0, "hang", wall_hold(0.1, -0.25, 0.25, 0.6))]},
        "wall_up": {"length": 1.0, "loop": True, "keys": up},
        "wall_down": {"length": 1.0, "loop": True, "keys": [(1.0 - t, p, b) for t, p, b in reversed(up)]},
        # Over the top: chest to the edge as the code lifts him, a knee on it, up.
        "pull_up": {"length": 1.1, "keys": [(0, "hang"), (0.22, "pull_chest"), (0.48, "on_top"),
                                            (0.75, "stand", crouch(0.8, 10)), (1.1, "stand")]},
    }


CLIPS = clips()


def clip(name):
    return "anim/hero/climb/" + name + ".clip.json"


def state(name, tag, clip_name, **extra):
    return dict({"name": name, "tag": tag, "clip": clip(clip_name)}, **extra)


# One reach per bool: its wind-up, then the reach the code moves him through.
REACHES = [("Climb", "ReachUp", "reach_up"), ("ClimbShort", "ReachShort", "reach_short"),
           ("ClimbDown", "ReachDown", "reach_down"), ("ClimbDownShort", "ReachDownShort", "reach_down_short")]
REACH_BOOLS = [b for b, _, _ in REACHES]
HANG = "Hang.Move"
HANGING = [HANG, "Hang.EndR", "Hang.EndL"]
HOLDS = ["Start"] + HANGING + ["Wall.Climb", "Overhang"]

STATES = [
    state("Start", "Climb", "climb_start"),
    {"name": HANG, "tag": "Climb", "blend1d": {"parameter": "AxisX", "motions": [
        {"clip": clip("hang_left"), "at": -1}, {"clip": clip("hang_idle"), "at": 0},
        {"clip": clip("hang_right"), "at": 1}]}},
    state("Hang.EndR", "Climb", "hang_end_right"),
    state("Hang.EndL", "Climb", "hang_end_left"),
    state("Corner.R", "Climb", "corner_right"),
    state("Corner.L", "Climb", "corner_left"),
    state("Overhang", "Oh", "overhang_swing"),
    {"name": "Wall.Climb", "tag": "Climb", "blend1d": {"parameter": "AxisY", "motions": [
        {"clip": clip("wall_down"), "at": -1}, {"clip": clip("wall_idle"), "at": 0},
        {"clip": clip("wall_up"), "at": 1}]}},
    state("PullUp", "Top", "pull_up"),
]
TRANSITIONS = []
for flag, name, clip_name in REACHES:
    STATES += [state(name + ".Pre", "Pre", clip_name + "_pre"), state(name + ".Reach", "Climb", clip_name)]
    TRANSITIONS += [go(HOLDS, name + ".Pre", [flag], duration=0.1),
                    go(name + ".Pre", name + ".Reach", None, 1.0, 0.05),
                    go(name + ".Reach", "Overhang", ["!" + flag, "Overhang"], duration=0.1),
                    go(name + ".Reach", "Wall.Climb", ["!" + flag, "WallClimb"]),
                    go(name + ".Reach", HANG, ["!" + flag])]
TRANSITIONS += [
    go(["Start", HANG], "Wall.Climb", ["WallClimb"]),
    go("Wall.Climb", HANG, ["!WallClimb"]),
    go(HANG, "Overhang", ["Overhang"], duration=0.1),
    go("Overhang", HANG, None, 0.95, 0.2),
    go(HANGING, "PullUp", ["Top"], duration=0.05),
    go(HANGING, "Corner.R", ["CornerR"], duration=0.1),
    go(HANGING, "Corner.L", ["CornerL"], duration=0.1),
    go("Corner.R", HANG, ["!CornerR"], duration=0.2),
    go("Corner.L", HANG, ["!CornerL"], duration=0.2),
    go(HANG, "Hang.EndR", ["HangR"], duration=0.2),
    go(HANG, "Hang.EndL", ["HangL"], duration=0.2),
    go("Hang.EndR", HANG, ["!HangR"], duration=0.2),
    go("Hang.EndL", HANG, ["!HangL"], duration=0.2),
]

PARAMETERS = {
    "AxisX": "float", "AxisY": "float", "MouseX": "float", "Grounded": "bool", "Jump": "bool", "RandomM": "int",
    # The ground step that grabs runs on to its end on this controller.
    "CanLand": "bool", "Walking": "bool", "Balancing": "bool", "WallLow": "bool", "WallHigh": "bool",
    "WallRunL": "bool", "WallRunR": "bool", "WallRunUp": "bool", "Attack1": "bool", "Attack2": "bool",
    "Throw": "bool", "StandUp": "bool",
    "Climb": "bool", "ClimbShort": "bool", "ClimbDown": "bool", "ClimbDownShort": "bool", "CornerL": "bool",
    "CornerR": "bool", "HangL": "bool", "HangR": "bool", "Overhang": "bool", "Top": "bool", "WallClimb": "bool",
}

CONTROLLER = {"parameters": PARAMETERS,
              "layers": [{"name": "Base", "entry": "Start", "states": STATES, "transitions": TRANSITIONS}]}


def write_all(write):
    """Writes the clips and the controller through the hero generator's writer; returns the clip paths."""
    written = {write(os.path.join("hero", "climb", n + ".clip.json"), clip_writer.clip_json(n, s, CLIPS, CLIMB_POSES))
               for n, s in CLIPS.items()}
    write("hero_climb.controller.json", CONTROLLER, "// The hero climbing: reaches, hangs, corners, walls, the pull-up.\n")
    return written
