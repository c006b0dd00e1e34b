"""The guards' clips as key tables over guard_poses (entries as in
hero_clips). Guards play them by name with no root motion: the navigation
agent moves the body, so walking and running are cycles on the spot whose
planted foot slides back at the agent's speed; attacks and flinches end in the
ready stance that "idle" holds.
"""
import math

from damage_moves import (FRONT_RECOIL, SIDE_RECOIL, block, clutch_sink, crumple_forward, fall_back, flinch,
                          spin_fall, stagger_topple)
from guard_poses import EASE_LEFT, EASE_RIGHT, READY_LEFT, READY_RIGHT, STANCE, ready
from hero_clips import KICK_CHAMBER, KICK_OUT, PUNCH_CHAMBER, PUNCH_OUT, ROUND_OUT, stroke
from hero_poses import chest_turn, merge
from leg_ik import leg, planted


def cycle(period, speed, stance, front, lift, hips, bob, lean, swing, elbow, keys=12):
    """A gait on the spot: each foot is planted for `stance` of the cycle,
    sliding back from `front` at `speed` m/s, then swings forward lifted by
    `lift`; the right foot runs half a cycle behind the left. `bob` > 0 lifts
    the hips over the planted foot (a walk), < 0 sinks them (a run)."""
    back = front - speed * stance * period

    def foot(phase):
        if phase < stance:
            u = phase / stance
            return (front + (back - front) * u, 0.0), 30.0 * max(0.0, (u - 0.75) / 0.25) - 10.0 * max(0.0, 1 - u * 4)
        u = (phase - stance) / (1 - stance)
        ease = u * u * (3 - 2 * u)
        return (back + (front - back) * ease, lift * math.sin(math.pi * u)), 30.0 * (1 - u) - 10.0 * u

    out = []
    for i in range(keys + 1):
        phase = (i % keys) / keys
        y = hips + bob * math.cos(4 * math.pi * (phase - stance / 2))
        twist = 6 * math.cos(2 * math.pi * phase)
        hips_pos, hips_rot = [0, y, 0], [0, twist, 0]
        bones = {"hips": {"pos": [0, round(y, 3), 0], "rot": hips_rot}}
        for side, x, p in (("left", -0.11, phase), ("right", 0.11, (phase + 0.5) % 1.0)):
            (z, up), toe = foot(p)
            bones.update(leg(side, hips_pos, hips_rot, (x, z, up), toe))
        arm = swing * math.cos(2 * math.pi * phase)
        bones.update({"spine": [lean, -twist * 1.5, 0], "chest": [lean * 0.4, -twist, 0], "neck": [-lean, 0, 0],
                      "leftUpperArm": [round(arm, 1), 0, -6], "leftLowerArm": [elbow, 0, 0],
                      "rightUpperArm": [round(-arm, 1), 0, 6], "rightLowerArm": [elbow, 0, 0]})
        out.append((round(i * period / keys, 4), "stand", bones))
    return {"length": period, "loop": True, "curve": "linear", "keys": out}


def support(side, hips, rot):
    """The standing leg of a kick, its foot where the ready stance put it."""
    return leg(side, hips, rot, READY_LEFT if side == "left" else READY_RIGHT)


def without(pose, *bones):
    return {k: v for k, v in pose.items() if k not in bones}


LEFT_LEG = ("leftUpperLeg", "leftLowerLeg", "leftFoot")
RIGHT_LEG = ("rightUpperLeg", "rightLowerLeg", "rightFoot")

# Right straight from the ready stance, the feet staying put.
PUNCH = merge(PUNCH_OUT, ready([0, 0.93, 0.04], [0, -14, 0]))
# Left hook: elbow out and level, the body turning into it.
HOOK_WIND = merge({"leftUpperArm": [-65, -45, 0], "leftLowerArm": [-95, 0, 0]}, chest_turn(25, 4),
                  ready([0, 0.93, 0], [0, 5, 0]))
HOOK = merge({"leftUpperArm": [-95, 55, 0], "leftLowerArm": [-55, 0, 0],
              "rightUpperArm": [-35, 0, 15], "rightLowerArm": [-115, 0, 0]}, chest_turn(-30, 6),
             ready([0, 0.92, 0.04], [0, -25, 0]))
# Front kick with the rear (right) leg, and a roundhouse with the front (left) one.
FRONT_CHAMBER = merge(without(KICK_CHAMBER, *LEFT_LEG), support("left", [0, 0.96, 0], [0, 0, 0]))
FRONT_KICK = merge(without(KICK_OUT, *LEFT_LEG), support("left", [0, 0.96, 0], [0, 0, 0]))
ROUND_HIPS, ROUND_ROT = [0, 0.95, 0], [0, 50, -25]
ROUND_CHAMBER = merge(ROUND_OUT, {"leftUpperLeg": [-80, 0, -30], "leftLowerLeg": [110, 0, 0], "hips": {
    "pos": ROUND_HIPS, "rot": [0, 30, -10]}}, support("right", ROUND_HIPS, [0, 30, -10]))
ROUND_KICK = merge(ROUND_OUT, {"hips": {"pos": ROUND_HIPS, "rot": ROUND_ROT}}, support("right", ROUND_HIPS, ROUND_ROT))
LUNGE = ready([0, 0.86, 0.08], [0, -10, 0])


def attack(length, *keys):
    """A blow from the ready stance and back to it."""
    return {"length": length, "keys": [(0, "ready")] + [(t, "ready", b) for t, b in keys] + [(length, "ready")]}


CLIPS = {
    "idle": {"length": 3.0, "loop": True, "keys": [
        (0, "ready"), (1.5, "ready", merge(ready([0, 0.93, 0]), {"chest": [4, 5, 0], "head": [0, 10, 0]})),
        (3.0, "ready")]},
    "talking": {"length": 4.0, "loop": True, "keys": [
        (0, "ease", {"rightUpperArm": [-25, 0, 12], "rightLowerArm": [-85, 0, 0], "rightHand": [0, 0, -40]}),
        (1.0, "ease", {"leftUpperArm": [-20, 0, -15], "leftLowerArm": [-75, 0, 0], "rightUpperArm": [-35, 0, 15],
                       "rightLowerArm": [-70, 0, 0], "head": [10, -10, 0], "chest": [0, -6, 0]}),
        (2.0, "ease", merge(planted([0.03, 0.975, 0], [0, 0, -2], EASE_LEFT, EASE_RIGHT),
                            {"rightUpperArm": [-55, 20, 0], "rightLowerArm": [-40, 0, 0], "head": [-5, 12, 4]})),
        (3.0, "ease", {"leftUpperArm": [-30, 0, -10], "leftLowerArm": [-90, 0, 0], "leftHand": [0, 0, 40],
                       "head": [12, -5, 0]}),
        (4.0, "ease", {"rightUpperArm": [-25, 0, 12], "rightLowerArm": [-85, 0, 0], "rightHand": [0, 0, -40]})]},
    "sitting01": {"length": 4.0, "loop": True, "keys": [
        (0, "cross_legged"), (2.0, "cross_legged", {"spine": [12, 0, 0], "chest": [5, 0, 0], "neck": [-3, 5, 0]}),
        (4.0, "cross_legged")]},
    "sitting02": {"length": 5.0, "loop": True, "keys": [
        (0, "on_seat"), (2.5, "on_seat", {"chest": [9, 0, 0], "neck": [-14, 8, 0], "head": [-8, 10, 0]}),
        (5.0, "on_seat")]},
    # Walk at 1.5 m/s, run at 3 m/s (the agent's speeds).
    "walking": cycle(1.0, 1.5, 0.56, 0.32, 0.1, 0.93, 0.015, 3, 18, -15),
    "run": cycle(0.72, 3.0, 0.36, 0.32, 0.22, 0.9, -0.025, 12, 40, -80),
    "punch01": attack(0.85, (0.15, merge(PUNCH_CHAMBER, ready())), (0.3, PUNCH), (0.42, PUNCH)),
    "punch02": attack(0.9, (0.17, HOOK_WIND), (0.33, HOOK), (0.45, HOOK)),
    "kicking01": attack(1.0, (0.18, FRONT_CHAMBER), (0.34, FRONT_KICK), (0.48, FRONT_KICK), (0.66, FRONT_CHAMBER)),
    "kicking02": attack(1.05, (0.22, ROUND_CHAMBER), (0.4, ROUND_KICK), (0.52, ROUND_KICK)),
    # Overhead chop, then a level cut from right to left.
    "sword01": attack(1.0, (0.2, stroke(-175, 0, 0, -10, elbow=-50, wrist=40)),
                      (0.38, stroke(-70, 0, 0, 25, wrist=95, legs=LUNGE)),
                      (0.5, stroke(-50, 0, 0, 25, wrist=70, legs=LUNGE))),
    "sword02": attack(1.0, (0.22, stroke(-85, 80, 35, wrist=70)), (0.36, stroke(-88, 0, 0, legs=LUNGE)),
                      (0.5, stroke(-85, -70, -40, legs=LUNGE))),
    "defend": block(STANCE, 0.6),
    "gothit01": flinch(STANCE, 0.6, FRONT_RECOIL),
    "gothit02": flinch(STANCE, 0.6, SIDE_RECOIL),
    "death01": fall_back(STANCE),
    "death02": crumple_forward(STANCE),
    "death03": spin_fall(STANCE),
    "death04": clutch_sink(STANCE),
    "death05": stagger_topple(STANCE),
}
