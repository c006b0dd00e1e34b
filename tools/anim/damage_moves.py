"""Hit reactions, blocks and deaths for any figure: key tables that start
(and, for the flinches, end) in the figure's stance. The hero and the guards
share them. A stance is (pose name, left ankle, right ankle), the ankles as
(x, z) ground points, so the falls can keep the feet planted while the hips
go down.
"""
from hero_poses import merge
from leg_ik import planted

# Struck from the front: the upper body snaps back, hands come up.
FRONT_RECOIL = {"spine": [-14, 0, 0], "chest": [-10, 0, 0], "neck": [-8, 0, 0], "head": [-18, 0, 0],
                "leftUpperArm": [-45, 0, -30], "leftLowerArm": [-75, 0, 0], "leftHand": [0, 0, 0],
                "rightUpperArm": [-40, 0, 30], "rightLowerArm": [-75, 0, 0], "rightHand": [0, 0, 0]}
# Struck on the left side: bent away to the right, the left arm up to cover.
SIDE_RECOIL = {"spine": [4, 15, -12], "chest": [2, 12, -10], "neck": [0, 0, -8], "head": [8, 25, -12],
               "leftUpperArm": [-70, 25, -10], "leftLowerArm": [-115, 0, 0], "leftHand": [0, 0, 0],
               "rightUpperArm": [15, 0, 30], "rightLowerArm": [-35, 0, 0], "rightHand": [0, 0, 0]}
# Forearms up before the face, elbows in; a sword in the right hand lies across above them.
BLOCK = {"spine": [-4, 0, 0], "chest": [-2, 0, 0], "head": [12, 0, 0],
         "leftUpperArm": [-100, 20, -10], "leftLowerArm": [-105, 0, 0], "leftHand": [0, 0, 0],
         "rightUpperArm": [-110, -15, 10], "rightLowerArm": [-95, 0, 0], "rightHand": [0, -90, -90]}


def flinch(stance, length, recoil):
    name = stance[0]
    return {"length": length, "keys": [(0, name), (0.2 * length, name, recoil), (0.45 * length, name, recoil),
                                        (length, name)]}


def block(stance, length):
    name = stance[0]
    return {"length": length, "keys": [(0, name), (0.25 * length, name, BLOCK), (0.6 * length, name, BLOCK),
                                        (length, name)]}


def _legs(stance, hips, rot, left=None, right=None, **toes):
    return planted(hips, rot, left or stance[1], right or stance[2], **toes)


ARMS_FLUNG = {"leftUpperArm": [-80, 0, -45], "leftLowerArm": [-30, 0, 0],
              "rightUpperArm": [-80, 0, 45], "rightLowerArm": [-30, 0, 0]}
ARMS_SPREAD = {"leftUpperArm": [-20, 0, -70], "leftLowerArm": [-20, 0, 0],
               "rightUpperArm": [-20, 0, 70], "rightLowerArm": [-20, 0, 0]}
ARMS_LIMP = {"leftUpperArm": [-10, 0, -35], "leftLowerArm": [-25, 0, 0],
             "rightUpperArm": [-10, 0, 35], "rightLowerArm": [-25, 0, 0]}


def fall_back(stance):
    """Knocked off his feet: the knees fold and he drops flat on his back."""
    s = stance[0]
    return {"length": 1.4, "keys": [
        (0, s),
        (0.15, s, merge(_legs(stance, [0, 0.95, -0.04], [-6, 0, 0]), ARMS_FLUNG,
                        {"spine": [-18, 0, 0], "chest": [-8, 0, 0], "head": [-25, 0, 0]})),
        (0.45, s, merge(_legs(stance, [0, 0.62, -0.3], [-35, 0, 0]), ARMS_FLUNG,
                        {"spine": [-10, 0, 0], "chest": [0, 0, 0], "head": [15, 0, 0]})),
        (0.75, s, merge(_legs(stance, [0, 0.2, -0.62], [-82, 0, 0], left_toe=-40, right_toe=-40), ARMS_SPREAD,
                        {"spine": [0, 0, 0], "chest": [0, 0, 0], "head": [20, 0, 0]})),
        (0.9, s, merge(_legs(stance, [0, 0.2, -0.7], [-88, 0, 0], left_toe=-60, right_toe=-60), ARMS_SPREAD,
                       {"head": [5, 0, 0]})),
        (1.4, s, merge(_legs(stance, [0, 0.14, -0.74], [-90, 0, 0], left_toe=-75, right_toe=-75), ARMS_LIMP,
                       {"head": [0, 20, 0]}))]}


# Face down, the insteps on the floor.
FEET_BACK = {"leftFoot": [75, 0, 0], "rightFoot": [75, 0, 0]}
KNEES_DOWN = {"leftUpperLeg": [-8, 0, -4], "leftLowerLeg": [100, 0, 0], "leftFoot": [80, 0, 0],
              "rightUpperLeg": [-8, 0, 4], "rightLowerLeg": [100, 0, 0], "rightFoot": [80, 0, 0]}
CLUTCH_BELLY = {"leftUpperArm": [-30, 20, -5], "leftLowerArm": [-105, 0, 0],
                "rightUpperArm": [-30, -20, 5], "rightLowerArm": [-105, 0, 0]}


def to_knees(stance, times, lean, arms, body):
    """Keys that bend him over his planted feet, up on his toes, and down onto
    both knees, the body coming forward over them (so the feet stay put)."""
    s = stance[0]
    bent = [_legs(stance, [0, 0.87, 0], [lean, 0, 0]),
            _legs(stance, [0, 0.71, 0.04], [lean, 0, 0], left_toe=45, right_toe=45),
            _legs(stance, [0, 0.6, 0.2], [lean, 0, 0], left_toe=60, right_toe=60),
            merge(KNEES_DOWN, {"hips": {"pos": [0, 0.56, 0.34], "rot": [lean * 0.8, 0, 0]}})]
    return [(t, s, merge(legs, arms, body)) for t, legs in zip(times, bent)]


def crumple_forward(stance):
    """Doubled over, down on his knees, then face down."""
    s = stance[0]
    return {"length": 1.6, "keys": [
        (0, s),
    ] + to_knees(stance, (0.25, 0.45, 0.56, 0.65), 12, CLUTCH_BELLY, {"spine": [30, 0, 0], "chest": [12, 0, 0]}) + [
        (1.0, s, merge({"hips": {"pos": [0, 0.5, 0.52], "rot": [55, 0, 0]}, "leftUpperLeg": [-34, 0, -4],
                        "leftLowerLeg": [70, 0, 0], "leftFoot": [80, 0, 0], "rightUpperLeg": [-34, 0, 4],
                        "rightLowerLeg": [70, 0, 0], "rightFoot": [80, 0, 0], "spine": [15, 0, 0],
                        "leftUpperArm": [-110, 0, -20], "leftLowerArm": [-30, 0, 0],
                        "rightUpperArm": [-110, 0, 20], "rightLowerArm": [-30, 0, 0]})),
        (1.25, "face_down", merge(FEET_BACK, {"hips": {"pos": [0, 0.16, 0.8], "rot": [88, 0, 0]}})),
        (1.6, "face_down", merge(FEET_BACK, {"hips": {"pos": [0, 0.14, 0.82], "rot": [90, 0, 0]},
                                             "head": [-20, 40, 0]}))]}


def spin_fall(stance):
    """Struck on the shoulder: spun half round, he falls on his left side, legs trailing."""
    s = stance[0]
    return {"length": 1.5, "keys": [
        (0, s),
        (0.2, s, merge(_legs(stance, [0, 0.93, 0], [0, 35, 0]), ARMS_FLUNG,
                       {"spine": [0, 20, 8], "chest": [0, 15, 5], "head": [0, 30, 10]})),
        (0.5, s, merge(_legs(stance, [0.08, 0.86, 0], [0, 110, 10], right=(0.2, -0.3)), ARMS_SPREAD,
                       {"spine": [5, 15, 10], "chest": [0, 10, 5], "head": [0, 20, 10]})),
        (0.85, s, merge(_legs(stance, [0.35, 0.5, 0.05], [0, 160, 50], left=(0.0, 0.05), right=(0.12, -0.2)),
                        {"spine": [5, 0, 10], "leftUpperArm": [-90, 0, -30], "leftLowerArm": [-20, 0, 0],
                         "rightUpperArm": [-40, 0, 70], "rightLowerArm": [-20, 0, 0]})),
        (1.1, "stand", {"hips": {"pos": [0.62, 0.22, 0.05], "rot": [0, 180, 86]}, "spine": [8, 0, 4],
                        "leftUpperLeg": [-30, 0, 5], "leftLowerLeg": [50, 0, 0],
                        "rightUpperLeg": [-15, 0, -5], "rightLowerLeg": [30, 0, 0], "head": [0, 0, -10],
                        "leftUpperArm": [-100, 0, -10], "leftLowerArm": [-30, 0, 0],
                        "rightUpperArm": [-30, 0, 40], "rightLowerArm": [-20, 0, 0]}),
        (1.5, "stand", {"hips": {"pos": [0.66, 0.2, 0.05], "rot": [0, 180, 90]}, "spine": [8, 0, 2],
                        "leftUpperLeg": [-35, 0, 5], "leftLowerLeg": [55, 0, 0],
                        "rightUpperLeg": [-20, 0, -5], "rightLowerLeg": [35, 0, 0], "head": [0, 0, -15],
                        "leftUpperArm": [-100, 0, -5], "leftLowerArm": [-35, 0, 0],
                        "rightUpperArm": [-25, 0, 5], "rightLowerArm": [-30, 0, 0]})]}


CLUTCH_CHEST = {"leftUpperArm": [-45, 35, -5], "leftLowerArm": [-125, 0, 0],
                "rightUpperArm": [-45, -35, 5], "rightLowerArm": [-125, 0, 0]}


def clutch_sink(stance):
    """Hands to the chest, down to his knees, back onto his heels, then over on his right side, curled."""
    s = stance[0]
    return {"length": 1.9, "keys": [
        (0, s),
    ] + to_knees(stance, (0.3, 0.55, 0.62, 0.75), 6, CLUTCH_CHEST, {"spine": [24, 0, 0], "head": [24, 0, 0]}) + [
        (1.1, s, merge(CLUTCH_CHEST, {"hips": {"pos": [0, 0.36, 0.02], "rot": [0, 0, 0]}, "spine": [30, 0, 0],
                                      "head": [25, 0, 0], "leftUpperLeg": [-62, 0, -4], "leftLowerLeg": [150, 0, 0],
                                      "leftFoot": [80, 0, 0], "rightUpperLeg": [-62, 0, 4],
                                      "rightLowerLeg": [150, 0, 0], "rightFoot": [80, 0, 0]})),
        (1.5, s, merge(CLUTCH_CHEST, {"hips": {"pos": [0.28, 0.36, -0.05], "rot": [0, 0, -60]}, "spine": [30, 0, 0],
                                      "head": [15, 0, 10], "leftUpperLeg": [-70, 0, 0], "leftLowerLeg": [140, 0, 0],
                                      "leftFoot": [70, 0, 0], "rightUpperLeg": [-70, 0, 0],
                                      "rightLowerLeg": [140, 0, 0], "rightFoot": [70, 0, 0]})),
        (1.9, s, merge(CLUTCH_CHEST, {"hips": {"pos": [0.38, 0.2, -0.05], "rot": [0, 0, -90]},
                                      "spine": [30, 0, 0], "head": [10, 0, 15], "leftUpperLeg": [-80, 0, 0],
                                      "leftLowerLeg": [100, 0, 0], "leftFoot": [40, 0, 0],
                                      "rightUpperLeg": [-70, 0, 0], "rightLowerLeg": [105, 0, 0],
                                      "rightFoot": [40, 0, 0]}))]}


REACH_BACK = {"leftUpperArm": [-150, 0, -40], "leftLowerArm": [-20, 0, 0],
              "rightUpperArm": [-160, 0, 25], "rightLowerArm": [-30, 0, 0]}


def stagger_topple(stance):
    """Two steps back, arms wheeling, and over backwards with arms thrown out."""
    s, left, right = stance
    back1, back2 = (right[0], right[1] - 0.35), (left[0], left[1] - 0.55)
    wheel = {"leftUpperArm": [-150, 0, -30], "leftLowerArm": [-20, 0, 0],
             "rightUpperArm": [-120, 0, 40], "rightLowerArm": [-20, 0, 0]}
    return {"length": 1.8, "keys": [
        (0, s),
        (0.25, s, merge(_legs(stance, [0, 0.92, -0.12], [-8, 0, 0], right=(right[0], right[1] - 0.15),
                              right_toe=20), ARMS_FLUNG, {"spine": [-15, 0, 0], "head": [-20, 0, 0]})),
        (0.5, s, merge(_legs(stance, [0, 0.9, -0.3], [-10, 5, 0], right=back1, left_toe=15), ARMS_SPREAD,
                       {"spine": [-12, 0, 0], "head": [-15, 0, 0]})),
        (0.8, s, merge(_legs(stance, [0, 0.86, -0.5], [-18, 0, 0], left=back2, right=back1), wheel,
                       {"spine": [-12, 0, 0], "head": [-10, 0, 0]})),
        (1.1, s, merge(_legs(stance, [0, 0.5, -0.85], [-55, 0, 0], left=back2, right=back1, left_toe=-30,
                             right_toe=-30), wheel, {"spine": [-5, 0, 0], "head": [20, 0, 0]})),
        (1.4, s, merge(_legs(stance, [0, 0.17, -1.2], [-88, 0, 0], left=back2, right=back1, left_toe=-70,
                             right_toe=-70), REACH_BACK, {"head": [10, 0, 0]})),
        (1.8, s, merge(_legs(stance, [0, 0.14, -1.25], [-90, 0, 0], left=(back2[0], back2[1] - 0.2),
                             right=back1, left_toe=-80, right_toe=-60), REACH_BACK, {"head": [0, -25, 0]}))]}

