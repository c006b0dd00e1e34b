"""The civilians' clips as key tables (entries as in hero_clips) over the
guards' poses. Civilians stand at ease, not in a fighting stance; like the
guards they play clips by name with no root motion, so "walking" (1 m/s) and
"run" (2 m/s) are the guards' on-the-spot gait at the civilians' agent speeds,
and the five deaths are the shared falls from the at-ease stance.
"""
from damage_moves import clutch_sink, crumple_forward, fall_back, spin_fall, stagger_topple
from guard_clips import cycle
from guard_poses import EASE_LEFT, EASE_RIGHT, POSES
from hero_poses import merge
from leg_ik import planted

STANCE = ("ease", EASE_LEFT, EASE_RIGHT)


def ease_legs(hips, rot=(0, 0, 0), **toes):
    """The at-ease feet, the hips moved over them."""
    return planted(list(hips), list(rot), EASE_LEFT, EASE_RIGHT, **toes)


# Cowering: knees bent, back rounded, forearms up before the face, head ducked.
COWER_ARMS = {"leftUpperArm": [-75, 25, -20], "leftLowerArm": [-120, 0, 0], "leftHand": [-20, 0, 0],
              "rightUpperArm": [-75, -25, 20], "rightLowerArm": [-120, 0, 0], "rightHand": [-20, 0, 0]}
COWER = merge(ease_legs([0, 0.8, -0.06], [12, 0, 0]), COWER_ARMS,
              {"spine": [22, 0, 0], "chest": [12, 0, 0], "neck": [10, 0, 0], "head": [18, 0, 0]})
COWER_SHAKE = merge(COWER, ease_legs([0.015, 0.79, -0.07], [12, 0, 2]),
                    {"head": [22, 8, 0], "leftUpperArm": [-80, 25, -22], "rightUpperArm": [-70, -25, 18]})

# Prayer: head bowed, palms joined and raised before the face.
PRAY_ARMS = {"leftUpperArm": [-35, 30, -8], "leftLowerArm": [-120, 0, 0], "leftHand": [0, 0, 90],
             "rightUpperArm": [-35, -30, 8], "rightLowerArm": [-120, 0, 0], "rightHand": [0, 0, -90]}
PRAY = merge(ease_legs([0, 0.97, 0]), PRAY_ARMS, {"spine": [4, 0, 0], "neck": [12, 0, 0], "head": [14, 0, 0]})
# Then the hands part and open, palms up, cupped before the face.
PRAY_OPEN = merge(ease_legs([0, 0.97, 0]),
                  {"leftUpperArm": [-45, 15, -12], "leftLowerArm": [-110, 0, 0], "leftHand": [-35, 0, 70],
                   "rightUpperArm": [-45, -15, 12], "rightLowerArm": [-110, 0, 0], "rightHand": [-35, 0, -70],
                   "spine": [2, 0, 0], "neck": [10, 0, 0], "head": [10, 0, 0]})

# Cheering: both arms thrown up, a little hop from bent knees.
CHEER_UP = merge(ease_legs([0, 0.98, 0]),
                 {"leftUpperArm": [-170, 0, -22], "leftLowerArm": [-15, 0, 0],
                  "rightUpperArm": [-170, 0, 22], "rightLowerArm": [-15, 0, 0],
                  "spine": [-8, 0, 0], "head": [-15, 0, 0]})
CHEER_DIP = merge(ease_legs([0, 0.88, 0.02]),
                  {"leftUpperArm": [-140, 0, -35], "leftLowerArm": [-60, 0, 0],
                   "rightUpperArm": [-140, 0, 35], "rightLowerArm": [-60, 0, 0],
                   "spine": [6, 0, 0], "head": [-6, 0, 0]})

# Clapping before the chest: the forearms swing in until the palms meet.
CLAP_OPEN = merge(ease_legs([0, 0.975, 0]),
                  {"leftUpperArm": [-40, 0, -18], "leftLowerArm": [-95, 0, 0], "leftHand": [0, 0, 60],
                   "rightUpperArm": [-40, 0, 18], "rightLowerArm": [-95, 0, 0], "rightHand": [0, 0, -60],
                   "head": [-4, 0, 0]})
CLAP_SHUT = merge(CLAP_OPEN, {"leftUpperArm": [-40, 30, -6], "leftLowerArm": [-105, 0, 0],
                              "rightUpperArm": [-40, -30, 6], "rightLowerArm": [-105, 0, 0]})

CIVILIAN_POSES = dict(POSES, cower=COWER, cower_shake=COWER_SHAKE, pray=PRAY, pray_open=PRAY_OPEN,
                      cheer_up=CHEER_UP, cheer_dip=CHEER_DIP, clap_open=CLAP_OPEN, clap_shut=CLAP_SHUT)

IDLE_BREATH = merge(ease_legs([0, 0.975, 0], [0, 3, 0]), {"chest": [-3, 0, 0], "head": [0, 12, 0]})

CLIPS = {
    "idle": {"length": 3.0, "loop": True, "keys": [(0, "ease"), (1.5, "ease", IDLE_BREATH), (3.0, "ease")]},
    # The agent walks civilians at 1 m/s and runs them at 2 m/s.
    "walking": cycle(1.1, 1.0, 0.6, 0.26, 0.08, 0.96, 0.012, 2, 14, -12),
    "run": cycle(0.8, 2.0, 0.42, 0.3, 0.16, 0.92, -0.02, 10, 32, -70),
    "terrified": {"length": 0.6, "loop": True, "keys": [(0, "cower"), (0.15, "cower_shake"), (0.3, "cower"),
                                                        (0.45, "cower_shake"), (0.6, "cower")]},
    "dua": {"length": 4.0, "loop": True, "keys": [(0, "pray"), (1.2, "pray"), (2.0, "pray_open"),
                                                  (3.0, "pray_open"), (4.0, "pray")]},
    "Victory": {"length": 0.9, "loop": True, "keys": [(0, "cheer_dip"), (0.45, "cheer_up"), (0.9, "cheer_dip")]},
    "Clapping": {"length": 0.5, "loop": True, "curve": "linear",
                 "keys": [(0, "clap_open"), (0.25, "clap_shut"), (0.5, "clap_open")]},
    "death01": fall_back(STANCE),
    "death02": crumple_forward(STANCE),
    "death03": spin_fall(STANCE),
    "death04": clutch_sink(STANCE),
    "death05": stagger_topple(STANCE),
}
