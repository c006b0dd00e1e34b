"""The guards' clips as key tables over guard_poses (entries as in
hero_clips). Guards play them by name with no root motion: the navigation
agent moves the body, so walking and running are cycles on the spot whose
planted foot slides back at the agent's speed; attacks (guard_lunge) step in
to reach the hero from where the agent stops, and they and the flinches end
in the ready stance that "idle" holds.
"""
import math

from damage_moves import (FRONT_RECOIL, SIDE_RECOIL, block, clutch_sink, crumple_forward, fall_back, flinch,
                          spin_fall, stagger_topple)
from guard_lunge import CLOSE_KICK, HOOK_HIPS, HOOK_STEP, blade, kick, punch
from guard_poses import EASE_LEFT, EASE_RIGHT, READY_ARMS, READY_BODY, STANCE, ready
from hero_clips import PUNCH_CHAMBER, PUNCH_OUT, stroke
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


def without(pose, *bones):
    return {k: v for k, v in pose.items() if k not in bones}


# Right straight, the body leaning into it.
PUNCH = merge(without(PUNCH_OUT, "hips"), {"spine": [14, -8, 0], "chest": [6, -12, 0]})
PUNCH_WIND = merge(READY_BODY, READY_ARMS, PUNCH_CHAMBER)
# Left hook: elbow out and level, the body turning into it.
HOOK_WIND = merge(READY_ARMS, {"leftUpperArm": [-65, -45, 0], "leftLowerArm": [-95, 0, 0]}, chest_turn(25, 4))
HOOK = merge({"leftUpperArm": [-105, 21, 0], "leftLowerArm": [-35, 0, 0],
              "rightUpperArm": [-35, 0, 15], "rightLowerArm": [-115, 0, 0]}, chest_turn(0, 20))
# Kicks: fists up, the body leaning back from the kicking leg.
KICK_GUARD = merge(READY_ARMS, {"spine": [-12, 0, 0], "chest": [-4, 0, 0], "neck": [10, 0, 0]})
ROUND_GUARD = merge(READY_ARMS, {"spine": [-6, 25, -12], "chest": [0, 20, -6], "neck": [4, 20, 0],
                                 "leftUpperArm": [-40, 0, -25], "rightUpperArm": [15, 0, 35]})
# A front kick with the rear leg, and a roundhouse with it.
FRONT_KICK = (1.0, KICK_GUARD, ((0.1, 0.93, 0.45), 40), ((0.06, 2.1, 0.78), 20), ((0.06, 2.1, 0.78), 20),
              0.34, 0.48, [0, -5, 0], [-6, 0, 0])
ROUND_KICK = (1.05, ROUND_GUARD, ((0.5, 0.95, 0.5), 40), ((0.12, 2.16, 0.85), 40), ((-0.25, 2.05, 0.8), 50),
              0.4, 0.52, [0, -40, 10], [0, -75, 20])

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
    # Every blow steps in: the fists reach 1.2 m, the blade and the kicks 2.2 m (guard_lunge).
    "punch01": punch(0.85, PUNCH_WIND, PUNCH, [0, -16, 0], 0.3, 0.42),
    "punch02": punch(0.9, HOOK_WIND, HOOK, [0, 0, 0], 0.33, 0.45, HOOK_STEP, HOOK_HIPS),
    "kicking01": kick(*FRONT_KICK),
    "kicking02": kick(*ROUND_KICK),
    # The same kicks on a short step, for the unarmed guard's nearer stand-off.
    "kicking01_close": kick(*FRONT_KICK, travel=CLOSE_KICK),
    "kicking02_close": kick(*ROUND_KICK, travel=CLOSE_KICK),
    # Overhead chop, then a level cut from right to left.
    "sword01": blade(1.0, stroke(-175, 0, 0, -10, elbow=-50, wrist=40), stroke(-120, 54, -20, 30, wrist=88),
                     stroke(-100, 54, -20, 30, wrist=70), 0.38, 0.5),
    "sword02": blade(1.0, stroke(-85, 80, 35, wrist=70), stroke(-120, 54, -20, 30),
                     stroke(-115, -10, -35, 30), 0.36, 0.5),
    "defend": block(STANCE, 0.6),
    "gothit01": flinch(STANCE, 0.6, FRONT_RECOIL),
    "gothit02": flinch(STANCE, 0.6, SIDE_RECOIL),
    "death01": fall_back(STANCE),
    "death02": crumple_forward(STANCE),
    "death03": spin_fall(STANCE),
    "death04": clutch_sink(STANCE),
    "death05": stagger_topple(STANCE),
}
