"""The hero's poses: bone Euler angles in the mannequin's terms (README).

Legs and arms swing forward with negative pitch; knees bend with positive
pitch, elbows with negative; roll moves a hanging limb towards +X (the
figure's right) and tilts an upright bone (hips, spine) to the left. Yaw turns
a bone towards +X. The sword is held in the right hand and the bow in the
left, both along the hand's +Z axis: a hand pitched 90 degrees on a straight
arm puts the blade along the arm.
"""
import math

THIGH, SHIN, HIP_DROP, ANKLE = 0.43, 0.42, 0.06, 0.09


def crouch(height, lean=0.0):
    """Both legs bent with the feet flat under the hips, hips at `height`."""
    c = (height - HIP_DROP - ANKLE) / (THIGH + SHIN)
    a = math.degrees(math.acos(max(-1.0, min(1.0, c))))
    legs = {}
    for side in ("left", "right"):
        legs[side + "UpperLeg"] = [round(-a - lean), 0, 0]
        legs[side + "LowerLeg"] = [round(2 * a), 0, 0]
        legs[side + "Foot"] = [round(-a + lean), 0, 0]
    legs["hips"] = {"pos": [0, round(height, 3), 0]}
    return legs


def merge(*parts):
    out = {}
    for p in parts:
        out.update(p)
    return out


ARMS_REST = {"leftUpperArm": [2, 0, -5], "leftLowerArm": [-10, 0, 0],
             "rightUpperArm": [2, 0, 5], "rightLowerArm": [-10, 0, 0]}

# Fists up, left foot forward, weight low: the unarmed stance between blows.
GUARD = {
    "hips": {"pos": [0, 0.95, 0], "rot": [0, -10, 0]}, "spine": [6, 5, 0], "chest": [2, 5, 0],
    "leftUpperLeg": [-20, 0, -4], "leftLowerLeg": [25, 0, 0], "leftFoot": [-5, 0, 4],
    "rightUpperLeg": [12, 0, 4], "rightLowerLeg": [20, 0, 0], "rightFoot": [-22, 0, -4],
    "leftUpperArm": [-35, 0, -8], "leftLowerArm": [-110, 0, 0],
    "rightUpperArm": [-25, 0, 8], "rightLowerArm": [-115, 0, 0],
}

# Sword in guard: blade up and forward before the chest, free hand open.
SWORD_ARMS = {
    "rightUpperArm": [-35, 0, 10], "rightLowerArm": [-55, 0, 0], "rightHand": [25, 0, 0],
    "leftUpperArm": [-15, 0, -8], "leftLowerArm": [-45, 0, 0],
}
# Bow carried low in the left hand, the right hand free by the quiver.
BOW_ARMS = {
    "leftUpperArm": [-10, 0, -10], "leftLowerArm": [-50, 0, 0], "leftHand": [0, 0, 0],
    "rightUpperArm": [5, 0, 8], "rightLowerArm": [-20, 0, 0],
}

SWORD_STANCE = merge(GUARD, SWORD_ARMS)
# A wide arc: a straight arm swings level with the blade along it.
def sword_arm(pitch, yaw, elbow=-10, wrist=85):
    return {"rightUpperArm": [pitch, yaw, 0], "rightLowerArm": [elbow, 0, 0], "rightHand": [wrist, 0, 0]}


def chest_turn(yaw, lean=0):
    return {"spine": [lean, yaw * 0.4, 0], "chest": [lean * 0.5, yaw * 0.6, 0]}


LUNGE_LEGS = {
    "hips": {"pos": [0, 0.88, 0]}, "leftUpperLeg": [-45, 0, -4], "leftLowerLeg": [60, 0, 0], "leftFoot": [-15, 0, 0],
    "rightUpperLeg": [25, 0, 4], "rightLowerLeg": [25, 0, 0], "rightFoot": [-30, 0, 0],
}

# Shooting stance: left shoulder to the target, the bow arm straight ahead.
AIM = {
    "hips": {"pos": [0, 0.96, 0], "rot": [0, 40, 0]}, "spine": [0, 10, 0], "chest": [0, 10, 0],
    "head": [0, -50, 0], "leftUpperLeg": [-10, 0, -10], "rightUpperLeg": [8, 0, 8],
    "leftFoot": [0, -30, 0], "rightFoot": [0, -30, 0],
    "leftUpperArm": [-90, -60, 0], "leftLowerArm": [0, 0, 0], "leftHand": [0, 0, 0],
}
# The string hand: at the bow, then drawn to the chin with the elbow back in line with the arrow.
STRING_NOCKED = {"rightUpperArm": [-90, 10, 0], "rightLowerArm": [0, 0, -100]}
STRING_DRAWN = {"rightUpperArm": [-90, 115, 0], "rightLowerArm": [0, 0, -150]}

AIRBORNE = {
    "hips": {"pos": [0, 1.0, 0]}, "spine": [8, 0, 0],
    "leftUpperLeg": [-35, 0, -4], "leftLowerLeg": [60, 0, 0], "leftFoot": [10, 0, 0],
    "rightUpperLeg": [-10, 0, 4], "rightLowerLeg": [40, 0, 0], "rightFoot": [15, 0, 0],
    "leftUpperArm": [-20, 0, -35], "leftLowerArm": [-30, 0, 0],
    "rightUpperArm": [-10, 0, 40], "rightLowerArm": [-30, 0, 0],
}
TUCK = {
    "hips": {"pos": [0, 1.05, 0]}, "spine": [15, 0, 0],
    "leftUpperLeg": [-85, 0, -5], "leftLowerLeg": [125, 0, 0], "leftFoot": [25, 0, 0],
    "rightUpperLeg": [-75, 0, 5], "rightLowerLeg": [120, 0, 0], "rightFoot": [25, 0, 0],
    "leftUpperArm": [-60, 0, -15], "leftLowerArm": [-50, 0, 0],
    "rightUpperArm": [-60, 0, 15], "rightLowerArm": [-50, 0, 0],
}
REACH_UP = {"leftUpperArm": [-170, 0, -10], "leftLowerArm": [-15, 0, 0],
            "rightUpperArm": [-170, 0, 10], "rightLowerArm": [-15, 0, 0]}
ARMS_OUT = {"leftUpperArm": [0, 0, -85], "leftLowerArm": [0, 0, -5],
            "rightUpperArm": [0, 0, 85], "rightLowerArm": [0, 0, 5]}
ARMS_BACK = {"leftUpperArm": [45, 0, -10], "leftLowerArm": [-20, 0, 0],
             "rightUpperArm": [45, 0, 10], "rightLowerArm": [-20, 0, 0]}

# Running on a wall on the left: the whole body tilts into it, legs striding.
WALLRUN_STRIDE = {
    "hips": {"pos": [0, 0.96, 0], "rot": [0, 0, 24]}, "spine": [10, 0, 6], "chest": [4, 0, 4], "neck": [-10, 0, -8],
    "leftUpperLeg": [-55, 0, 0], "leftLowerLeg": [40, 0, 0], "leftFoot": [0, 0, 0],
    "rightUpperLeg": [25, 0, 0], "rightLowerLeg": [85, 0, 0], "rightFoot": [25, 0, 0],
    "leftUpperArm": [20, 0, -45], "leftLowerArm": [-40, 0, 0],
    "rightUpperArm": [-45, 0, 15], "rightLowerArm": [-80, 0, 0],
}
WALLRUN_PASS = {
    "hips": {"pos": [0, 1.0, 0], "rot": [0, 0, 24]}, "spine": [10, 0, 6], "chest": [4, 0, 4], "neck": [-10, 0, -8],
    "leftUpperLeg": [0, 0, 0], "leftLowerLeg": [35, 0, 0], "leftFoot": [10, 0, 0],
    "rightUpperLeg": [-60, 0, 0], "rightLowerLeg": [100, 0, 0], "rightFoot": [0, 0, 0],
    "leftUpperArm": [-10, 0, -45], "leftLowerArm": [-50, 0, 0],
    "rightUpperArm": [-10, 0, 15], "rightLowerArm": [-70, 0, 0],
}
# Up a wall ahead: high knees, body upright, hands climbing.
WALLUP_STEP = {
    "hips": {"pos": [0, 0.98, 0]}, "spine": [-8, 0, 0], "neck": [-15, 0, 0],
    "leftUpperLeg": [-95, 0, 0], "leftLowerLeg": [80, 0, 0], "leftFoot": [-20, 0, 0],
    "rightUpperLeg": [-20, 0, 0], "rightLowerLeg": [40, 0, 0], "rightFoot": [20, 0, 0],
    "leftUpperArm": [-60, 0, -15], "leftLowerArm": [-70, 0, 0],
    "rightUpperArm": [-150, 0, 15], "rightLowerArm": [-30, 0, 0],
}

# Lying on the back (head towards -Z) and face down (head towards +Z).
ON_BACK = {
    "hips": {"pos": [0, 0.14, 0], "rot": [-90, 0, 0]}, "neck": [10, 0, 0],
    "leftUpperLeg": [5, 0, -8], "rightUpperLeg": [5, 0, 8],
    "leftUpperArm": [0, 0, -40], "rightUpperArm": [0, 0, 40],
}
FACE_DOWN = {
    "hips": {"pos": [0, 0.14, 0], "rot": [90, 0, 0]}, "neck": [-30, 0, 0], "head": [-20, 0, 0],
    "leftUpperLeg": [-5, 0, -8], "rightUpperLeg": [-5, 0, 8], "leftFoot": [40, 0, 0], "rightFoot": [40, 0, 0],
    "leftUpperArm": [-160, 0, -30], "leftLowerArm": [-60, 0, 0],
    "rightUpperArm": [-160, 0, 30], "rightLowerArm": [-60, 0, 0],
}
KNEEL = {
    "hips": {"pos": [0, 0.62, 0]}, "spine": [25, 0, 0],
    "leftUpperLeg": [-80, 0, -4], "leftLowerLeg": [85, 0, 0], "leftFoot": [-5, 0, 0],
    "rightUpperLeg": [10, 0, 4], "rightLowerLeg": [110, 0, 0], "rightFoot": [40, 0, 0],
    "leftUpperArm": [-40, 0, -10], "leftLowerArm": [-30, 0, 0],
    "rightUpperArm": [-20, 0, 10], "rightLowerArm": [-30, 0, 0],
}
STAND = merge({"hips": {"pos": [0, 1.0, 0], "rot": [0, 0, 0]}, "spine": [0, 0, 0], "chest": [0, 0, 0]},
              {s + p: [0, 0, 0] for s in ("left", "right") for p in ("UpperLeg", "LowerLeg", "Foot")}, ARMS_REST)

POSES = {
    "stand": STAND,
    "guard": GUARD,
    "sword_stance": SWORD_STANCE,
    "bow_stance": merge(STAND, BOW_ARMS),
    "airborne": AIRBORNE,
    "tuck": TUCK,
    "wallrun_stride": WALLRUN_STRIDE,
    "wallrun_pass": WALLRUN_PASS,
    "wallup_step": WALLUP_STEP,
    "on_back": ON_BACK,
    "face_down": FACE_DOWN,
    "kneel": KNEEL,
}
