"""The hero's moves as key tables over the poses of hero_poses.

A clip is a dict: length, keys [(t, pose, extra bones)], optional loop,
root motion (a velocity or [t, [x, y, z], yaw] keys) and strikes
(kind, on, off): the hit zone of that weapon kind is live from `on` to `off`.
A pose name starting with "~" is the pose mirrored. "mirror_of" makes a clip
the left-right image of another (keys, root motion and strikes).
Kinds: 0 left hand, 1 right hand, 2 left leg, 3 right leg, 6 sword.
"""
from damage_moves import FRONT_RECOIL, block, crumple_forward, fall_back, flinch
from hero_poses import (ARMS_BACK, ARMS_OUT, AIM, BOW_ARMS, LUNGE_LEGS, REACH_UP, STRING_DRAWN, STRING_NOCKED, SWORD_ARMS,
                        chest_turn, crouch, merge, sword_arm)


def forward(*steps):
    """Root keys moving forward: (t, metres) pairs."""
    return [[t, [0, 0, z], 0] for t, z in steps]


def travel(*steps):
    """Root keys rising and moving forward: (t, up, forward) in metres. The body
    keeps its physics on top (the jump's launch, gravity), so a move that gets
    over something rises by itself and leaves the coming down to gravity."""
    return [[t, [0, y, z], 0] for t, y, z in steps]


# Unarmed: a right straight to head height, then a left one.
PUNCH_CHAMBER = {"rightUpperArm": [15, 0, 8], "rightLowerArm": [-125, 0, 0]}
PUNCH_OUT = merge({"rightUpperArm": [-110, 25, 0], "rightLowerArm": [-4, 0, 0], "rightHand": [0, 0, 0],
                   "leftUpperArm": [-20, 0, -10], "leftLowerArm": [-120, 0, 0]}, chest_turn(-20, 6),
                  {"hips": {"pos": [0, 0.94, 0], "rot": [0, -12, 0]}})
# Front kick: knee up, then the leg snaps out above the waist, body leaning back.
KICK_CHAMBER = {"rightUpperLeg": [-95, 0, 0], "rightLowerLeg": [110, 0, 0], "rightFoot": [30, 0, 0],
                "hips": {"pos": [0, 0.97, 0], "rot": [0, 0, 0]}, "spine": [-8, 0, 0],
                "leftUpperLeg": [5, 0, 0], "leftLowerLeg": [15, 0, 0], "leftFoot": [-20, 0, 0]}
KICK_OUT = merge(KICK_CHAMBER, {"rightUpperLeg": [-120, 0, 0], "rightLowerLeg": [5, 0, 0], "rightFoot": [45, 0, 0],
                                "spine": [-22, 0, 0], "chest": [-5, 0, 0],
                                "leftUpperArm": [-10, 0, -30], "rightUpperArm": [20, 0, 25]})
# Roundhouse with the left leg: hips turned, leg out to the side and up.
ROUND_OUT = {"hips": {"pos": [0, 0.96, 0], "rot": [0, 50, -25]}, "spine": [0, -20, 15], "chest": [0, -15, 5],
             "leftUpperLeg": [-60, 0, -70], "leftLowerLeg": [10, 0, 0], "leftFoot": [50, 0, 0],
             "rightUpperLeg": [0, 0, 10], "rightLowerLeg": [15, 0, 0], "rightFoot": [-15, 0, -10],
             "leftUpperArm": [-30, 0, -20], "rightUpperArm": [10, 0, 40]}

# Sword strokes as arm angles (pitch, yaw) and body turn.
def stroke(pitch, yaw, turn, lean=0, elbow=-10, wrist=85, legs=None):
    return merge(chest_turn(turn, lean), sword_arm(pitch, yaw, elbow, wrist), legs or {})


THROW_WIND = merge({"rightUpperArm": [-150, 0, 15], "rightLowerArm": [-110, 0, 0], "leftUpperArm": [-60, 0, -10],
                    "leftLowerArm": [-20, 0, 0]}, chest_turn(30, -10))
THROW_WHIP = merge({"rightUpperArm": [-85, 0, -5], "rightLowerArm": [-5, 0, 0], "rightHand": [30, 0, 0],
                    "leftUpperArm": [10, 0, -15], "leftLowerArm": [-40, 0, 0]}, chest_turn(-30, 15))
THROW_FOLLOW = merge({"rightUpperArm": [-40, 0, -25], "rightLowerArm": [-15, 0, 0]}, chest_turn(-35, 20))

VAULT_HANDS = merge({"hips": {"pos": [0, 1.2, 0], "rot": [20, 0, 0]}, "spine": [30, 0, 0],
                     "leftUpperArm": [-70, 0, -10], "leftLowerArm": [0, 0, 0],
                     "rightUpperArm": [-70, 0, 10], "rightLowerArm": [0, 0, 0],
                     "leftUpperLeg": [-90, 0, 30], "leftLowerLeg": [100, 0, 0],
                     "rightUpperLeg": [-80, 0, 40], "rightLowerLeg": [90, 0, 0]})
VAULT_OVER = merge(VAULT_HANDS, {"hips": {"pos": [0, 1.2, 0], "rot": [0, 0, 0]}, "spine": [10, 0, 0],
                                 "leftUpperLeg": [-70, 0, 0], "leftLowerLeg": [30, 0, 0],
                                 "rightUpperLeg": [-60, 0, 0], "rightLowerLeg": [40, 0, 0],
                                 "leftUpperArm": [20, 0, -30], "rightUpperArm": [20, 0, 30]})
STEP_ON = {"hips": {"pos": [0, 1.05, 0]}, "spine": [20, 0, 0],
           "rightUpperLeg": [-95, 0, 0], "rightLowerLeg": [100, 0, 0], "rightFoot": [0, 0, 0],
           "leftUpperLeg": [20, 0, 0], "leftLowerLeg": [60, 0, 0], "leftFoot": [30, 0, 0],
           "leftUpperArm": [-50, 0, -20], "rightUpperArm": [30, 0, 20]}
DIVE = merge({"hips": {"pos": [0, 1.2, 0], "rot": [60, 0, 0]}, "spine": [10, 0, 0], "neck": [-40, 0, 0]}, REACH_UP,
             {"leftUpperLeg": [20, 0, 0], "leftLowerLeg": [20, 0, 0], "rightUpperLeg": [10, 0, 0],
              "rightLowerLeg": [30, 0, 0], "leftFoot": [40, 0, 0], "rightFoot": [40, 0, 0]})
FOOT_ON_WALL = merge({"hips": {"pos": [0, 1.05, 0]}, "spine": [-5, 0, 0], "neck": [-30, 0, 0]}, REACH_UP,
                     {"rightUpperLeg": [-100, 0, 0], "rightLowerLeg": [95, 0, 0], "rightFoot": [-10, 0, 0],
                      "leftUpperLeg": [15, 0, 0], "leftLowerLeg": [30, 0, 0], "leftFoot": [30, 0, 0]})
PULL_UP = {"hips": {"pos": [0, 1.25, 0]}, "spine": [25, 0, 0], "neck": [-20, 0, 0],
           "leftUpperArm": [-120, 0, -15], "leftLowerArm": [-110, 0, 0],
           "rightUpperArm": [-120, 0, 15], "rightLowerArm": [-110, 0, 0],
           "leftUpperLeg": [-20, 0, 0], "leftLowerLeg": [60, 0, 0], "rightUpperLeg": [0, 0, 0],
           "rightLowerLeg": [40, 0, 0]}
KNEE_ON_TOP = merge(PULL_UP, {"hips": {"pos": [0, 1.2, 0]}, "spine": [40, 0, 0],
                              "leftUpperArm": [-60, 0, -15], "leftLowerArm": [-10, 0, 0],
                              "rightUpperArm": [-60, 0, 15], "rightLowerArm": [-10, 0, 0],
                              "leftUpperLeg": [-110, 0, 0], "leftLowerLeg": [130, 0, 0],
                              "rightUpperLeg": [10, 0, 0], "rightLowerLeg": [20, 0, 0]})

CLIPS = {
    "punch1": {"length": 0.55, "keys": [(0, "guard"), (0.1, "guard", PUNCH_CHAMBER), (0.2, "guard", PUNCH_OUT),
                                        (0.3, "guard", PUNCH_OUT), (0.55, "guard")],
               "root": forward((0, 0), (0.2, 0.15), (0.55, 0.2)), "strikes": [(1, 0.14, 0.32)]},
    "punch2": {"mirror_of": "punch1"},
    "kick1": {"length": 0.75, "keys": [(0, "guard"), (0.14, "guard", KICK_CHAMBER), (0.26, "guard", KICK_OUT),
                                       (0.4, "guard", KICK_OUT), (0.55, "guard", KICK_CHAMBER), (0.75, "guard")],
              "root": forward((0, 0), (0.26, 0.2), (0.75, 0.25)), "strikes": [(3, 0.2, 0.42)]},
    "kick2": {"length": 0.8, "keys": [(0, "guard"), (0.18, "guard", merge(ROUND_OUT, {"leftUpperLeg": [-80, 0, -30],
                                                                                     "leftLowerLeg": [110, 0, 0]})),
                                      (0.32, "guard", ROUND_OUT), (0.45, "guard", ROUND_OUT), (0.8, "guard")],
              "root": forward((0, 0), (0.32, 0.2), (0.8, 0.25)), "strikes": [(2, 0.24, 0.47)]},
    "throw": {"length": 0.65, "keys": [(0, "guard"), (0.15, "guard", THROW_WIND), (0.28, "guard", THROW_WHIP),
                                       (0.42, "guard", THROW_FOLLOW), (0.65, "guard")]},

    # Weapons. The sword sits on the back: the right hand reaches over the shoulder.
    "sword_draw": {"length": 0.45, "keys": [(0, "stand"), (0.2, "stand", {"rightUpperArm": [-165, 0, 20],
                                                                          "rightLowerArm": [-110, 0, 0]}),
                                            (0.45, "sword_stance")]},
    "sword_holster": {"length": 0.4, "keys": [(0, "sword_stance"), (0.2, "stand", {"rightUpperArm": [-165, 0, 20],
                                                                                   "rightLowerArm": [-110, 0, 0]}),
                                              (0.4, "stand")]},
    "bow_draw": {"length": 0.5, "keys": [(0, "stand"), (0.2, "stand", {"leftUpperArm": [-160, 0, -25],
                                                                       "leftLowerArm": [-100, 0, 0]}),
                                         (0.5, "bow_stance")]},
    "bow_holster": {"length": 0.5, "keys": [(0, "bow_stance"), (0.25, "stand", {"leftUpperArm": [-160, 0, -25],
                                                                                "leftLowerArm": [-100, 0, 0]}),
                                            (0.5, "stand")]},
    # Left combo: level cut right to left, backhand rising cut, overhead chop.
    "slash1": {"length": 0.7, "keys": [(0, "sword_stance"), (0.14, "sword_stance", stroke(-85, 80, 35, wrist=70)),
                                       (0.26, "sword_stance", stroke(-88, 0, 0, legs=LUNGE_LEGS)),
                                       (0.4, "sword_stance", stroke(-85, -70, -40, legs=LUNGE_LEGS)),
                                       (0.7, "sword_stance")],
               "root": forward((0, 0), (0.3, 0.45), (0.7, 0.5)), "strikes": [(6, 0.16, 0.42)]},
    "slash2": {"length": 0.7, "keys": [(0, "sword_stance", stroke(-70, -70, -40, legs=LUNGE_LEGS)),
                                       (0.12, "sword_stance", stroke(-60, -75, -40, wrist=70)),
                                       (0.26, "sword_stance", stroke(-95, 0, 0, legs=LUNGE_LEGS)),
                                       (0.4, "sword_stance", stroke(-120, 75, 35, legs=LUNGE_LEGS)),
                                       (0.7, "sword_stance")],
               "root": forward((0, 0), (0.3, 0.4), (0.7, 0.45)), "strikes": [(6, 0.14, 0.42)]},
    "slash2.5": {"length": 0.8, "keys": [(0, "sword_stance"),
                                         (0.22, "sword_stance", stroke(-175, 0, 0, -10, elbow=-50, wrist=40)),
                                         (0.36, "sword_stance", stroke(-70, 0, 0, 25, wrist=95, legs=LUNGE_LEGS)),
                                         (0.5, "sword_stance", stroke(-62, 0, 0, 25, wrist=45, legs=LUNGE_LEGS)),
                                         (0.8, "sword_stance")],
                 "root": forward((0, 0), (0.36, 0.5), (0.8, 0.55)), "strikes": [(6, 0.26, 0.5)]},
    # Right combo: diagonal downward cut, low sweep, thrust.
    "slash3": {"length": 0.7, "keys": [(0, "sword_stance"), (0.16, "sword_stance", stroke(-150, 55, 30, -5)),
                                       (0.28, "sword_stance", stroke(-80, 0, 0, 15, legs=LUNGE_LEGS)),
                                       (0.42, "sword_stance", stroke(-35, -55, -35, 20, legs=LUNGE_LEGS)),
                                       (0.7, "sword_stance")],
               "root": forward((0, 0), (0.3, 0.45), (0.7, 0.5)), "strikes": [(6, 0.18, 0.44)]},
    "slash4": {"length": 0.75, "keys": [(0, "sword_stance"), (0.14, "sword_stance", stroke(-55, 80, 40, 10)),
                                        (0.3, "sword_stance", stroke(-105, 0, 0, 30, legs=crouch(0.7, 10))),
                                        (0.44, "sword_stance", stroke(-75, -75, -40, 30, legs=crouch(0.7, 10))),
                                        (0.75, "sword_stance")],
               "root": forward((0, 0), (0.3, 0.35), (0.75, 0.4)), "strikes": [(6, 0.18, 0.46)]},
    "slash5": {"length": 0.8, "keys": [(0, "sword_stance"),
                                       (0.2, "sword_stance", stroke(25, 0, 25, elbow=-110, wrist=100)),
                                       (0.34, "sword_stance", stroke(-110, 15, -15, 12, elbow=0, wrist=90,
                                                                     legs=LUNGE_LEGS)),
                                       (0.5, "sword_stance", stroke(-110, 15, -15, 12, elbow=0, wrist=90,
                                                                    legs=LUNGE_LEGS)),
                                       (0.8, "sword_stance")],
               "root": forward((0, 0), (0.34, 0.6), (0.8, 0.65)), "strikes": [(6, 0.28, 0.5)]},
    # Bow: raise and nock, draw to the cheek, hold, let go.
    "bow_aim": {"length": 0.8, "keys": [(0, "bow_stance"), (0.35, "stand", merge(AIM, STRING_NOCKED)),
                                        (0.8, "stand", merge(AIM, STRING_DRAWN))]},
    "bow_hold": {"length": 1.0, "loop": True, "keys": [(0, "stand", merge(AIM, STRING_DRAWN)),
                                                       (0.5, "stand", merge(AIM, STRING_DRAWN, {"chest": [1, 10, 0]})),
                                                       (1.0, "stand", merge(AIM, STRING_DRAWN))]},
    "bow_release": {"length": 0.5, "keys": [(0, "stand", merge(AIM, STRING_DRAWN)),
                                            (0.08, "stand", merge(AIM, {"rightUpperArm": [-70, -10, 0],
                                                                        "rightLowerArm": [0, 0, -110]})),
                                            (0.25, "stand", merge(AIM, {"rightUpperArm": [-60, -10, 0],
                                                                        "rightLowerArm": [0, 0, -100]})),
                                            (0.5, "bow_stance")]},

    # Air: crouch, spring, tuck; the body's flight is the code's.
    "jump": {"length": 0.65, "keys": [(0, "stand", merge(crouch(0.78, 10), ARMS_BACK, {"spine": [20, 0, 0]})),
                                      (0.12, "stand", merge({"hips": {"pos": [0, 1.0, 0]}, "spine": [0, 0, 0],
                                                             "leftFoot": [35, 0, 0], "rightFoot": [35, 0, 0]},
                                                            REACH_UP)),
                                      (0.3, "tuck"), (0.5, "tuck"), (0.65, "airborne")]},
    "in_air": {"length": 0.5, "loop": True, "keys": [(0, "airborne"), (0.25, "airborne", {"spine": [4, 0, 0],
                                                                                          "leftLowerArm": [-40, 0, 0],
                                                                                          "rightLowerArm": [-40, 0, 0]}),
                                                     (0.5, "airborne")]},
    "fall": {"length": 1.0, "loop": True, "keys": [(0, "airborne", REACH_UP), (0.25, "~airborne", ARMS_OUT),
                                                   (0.5, "airborne", REACH_UP), (0.75, "~airborne", ARMS_OUT),
                                                   (1.0, "airborne", REACH_UP)]},
    "land": {"length": 0.6, "keys": [(0, "airborne"), (0.08, "stand", merge(crouch(0.68, 15), {"spine": [30, 0, 0]},
                                                                             ARMS_BACK)),
                                     (0.3, "stand", merge(crouch(0.85, 5), {"spine": [10, 0, 0]})), (0.6, "stand")]},
    "ledge_jump": {"length": 0.6, "keys": [(0, "stand", merge(REACH_UP, crouch(0.85))),
                                           (0.2, "stand", merge(REACH_UP, {"spine": [-10, 0, 0],
                                                                           "leftFoot": [40, 0, 0],
                                                                           "rightFoot": [40, 0, 0]})),
                                           (0.45, "tuck"), (0.6, "airborne")]},
    # Walls: vault a low one (three ways), scramble up a high one.
    "vault_hands": {"length": 0.9, "keys": [(0, "airborne"), (0.22, "stand", VAULT_HANDS),
                                            (0.42, "stand", VAULT_OVER), (0.65, "stand", merge(crouch(0.72, 10),
                                                                                               ARMS_BACK)),
                                            (0.9, "stand")],
                    "root": travel((0, 0, 0), (0.22, 0.6, 0.3), (0.42, 1.0, 0.9), (0.65, 1.0, 1.7), (0.9, 1.0, 1.9))},
    "vault_step": {"length": 0.9, "keys": [(0, "airborne"), (0.2, "stand", STEP_ON),
                                           (0.42, "tuck", {"hips": {"pos": [0, 1.2, 0]}}),
                                           (0.65, "stand", merge(crouch(0.75, 10), ARMS_BACK)), (0.9, "stand")],
                   "root": travel((0, 0, 0), (0.2, 0.6, 0.3), (0.42, 1.0, 0.9), (0.65, 1.0, 1.6), (0.9, 1.0, 1.8))},
    "vault_dive": {"length": 1.0, "keys": [(0, "airborne"), (0.25, "stand", DIVE),
                                           (0.5, "tuck", {"hips": {"pos": [0, 0.7, 0], "rot": [140, 0, 0]}}),
                                           (0.75, "stand", merge(crouch(0.72, 10), {"spine": [25, 0, 0]})),
                                           (1.0, "stand")],
                   "root": travel((0, 0, 0), (0.25, 0.7, 0.4), (0.5, 1.0, 1.3), (1.0, 1.0, 2.1))},
    "scramble": {"length": 1.1, "keys": [(0, "airborne"), (0.2, "stand", FOOT_ON_WALL), (0.45, "stand", PULL_UP),
                                         (0.75, "stand", KNEE_ON_TOP), (1.1, "stand")],
                 "root": travel((0, 0, 0), (0.2, 1.0, 0.1), (0.45, 2.1, 0.2), (0.75, 2.3, 0.7), (1.1, 2.3, 1.0))},
    "scramble_mirror": {"mirror_of": "scramble"},
    "scramble_kick": {"length": 1.1, "keys": [(0, "airborne"), (0.15, "stand", FOOT_ON_WALL),
                                              (0.3, "~stand", FOOT_ON_WALL), (0.55, "stand", PULL_UP),
                                              (0.8, "~stand", KNEE_ON_TOP), (1.1, "stand")],
                      "root": travel((0, 0, 0), (0.3, 1.3, 0.1), (0.55, 2.1, 0.2), (0.8, 2.3, 0.7), (1.1, 2.3, 1.0))},
    "wallrun_left": {"length": 0.6, "loop": True,
                     "keys": [(0, "wallrun_stride"), (0.15, "wallrun_pass"), (0.3, "wallrun_stride",
                                                                                {"leftUpperLeg": [25, 0, 0],
                                                                                 "leftLowerLeg": [85, 0, 0],
                                                                                 "rightUpperLeg": [-55, 0, 0],
                                                                                 "rightLowerLeg": [40, 0, 0]}),
                              (0.45, "wallrun_pass", {"leftUpperLeg": [-60, 0, 0], "leftLowerLeg": [100, 0, 0],
                                                      "rightUpperLeg": [0, 0, 0], "rightLowerLeg": [35, 0, 0]}),
                              (0.6, "wallrun_stride")]},
    "wallrun_right": {"mirror_of": "wallrun_left"},
    "wallrun_up": {"length": 0.5, "loop": True, "keys": [(0, "wallup_step"), (0.25, "~wallup_step"),
                                                         (0.5, "wallup_step")]},
    # Balance: arms out; the walk takes short careful steps.
    "balance_idle": {"length": 2.0, "loop": True,
                     "keys": [(0, "stand", merge(ARMS_OUT, {"chest": [0, 0, 4]})),
                              (1.0, "stand", merge(ARMS_OUT, {"chest": [0, 0, -4], "leftUpperArm": [0, 0, -75],
                                                              "rightUpperArm": [0, 0, 95]})),
                              (2.0, "stand", merge(ARMS_OUT, {"chest": [0, 0, 4]}))]},
    "balance_walk": {"length": 1.6, "loop": True,
                     "keys": [(0, "stand", merge(ARMS_OUT, {"leftUpperLeg": [-15, 0, 0], "rightUpperLeg": [10, 0, 0],
                                                            "rightLowerLeg": [15, 0, 0], "hips": {"pos": [0, 0.98, 0]},
                                                            "chest": [0, 0, 4]})),
                              (0.4, "stand", merge(ARMS_OUT, {"rightUpperLeg": [-20, 0, 0],
                                                              "rightLowerLeg": [40, 0, 0]})),
                              (0.8, "~stand", merge(ARMS_OUT, {"rightUpperLeg": [-15, 0, 0],
                                                               "leftUpperLeg": [10, 0, 0],
                                                               "leftLowerLeg": [15, 0, 0],
                                                               "hips": {"pos": [0, 0.98, 0]}, "chest": [0, 0, -4]})),
                              (1.2, "~stand", merge(ARMS_OUT, {"leftUpperLeg": [-20, 0, 0],
                                                               "leftLowerLeg": [40, 0, 0]})),
                              (1.6, "stand", merge(ARMS_OUT, {"leftUpperLeg": [-15, 0, 0], "rightUpperLeg": [10, 0, 0],
                                                              "rightLowerLeg": [15, 0, 0],
                                                              "hips": {"pos": [0, 0.98, 0]},
                                                              "chest": [0, 0, 4]}))],
                     "root": {"velocity": [0, 0, 0.6]}},
    # Getting up after a fall: from the back (sit up, roll to a crouch) or from the front (push up, kneel).
    "standup_back": {"length": 1.4, "keys": [(0, "on_back"),
                                             (0.4, "stand", {"hips": {"pos": [0, 0.3, 0], "rot": [-20, 0, 0]},
                                                             "spine": [40, 0, 0], "leftUpperLeg": [-100, 0, -5],
                                                             "leftLowerLeg": [115, 0, 0], "rightUpperLeg": [-95, 0, 5],
                                                             "rightLowerLeg": [110, 0, 0], "leftFoot": [-15, 0, 0],
                                                             "rightFoot": [-15, 0, 0],
                                                             "leftUpperArm": [30, 0, -20],
                                                             "rightUpperArm": [30, 0, 20]}),
                                             (0.85, "stand", merge(crouch(0.65, 10), {"spine": [35, 0, 0]})),
                                             (1.4, "stand")]},
    "standup_front": {"length": 1.4, "keys": [(0, "face_down"),
                                              (0.35, "face_down", {"hips": {"pos": [0, 0.35, 0], "rot": [70, 0, 0]},
                                                                   "leftUpperArm": [-90, 0, -10],
                                                                   "leftLowerArm": [0, 0, 0],
                                                                   "rightUpperArm": [-90, 0, 10],
                                                                   "rightLowerArm": [0, 0, 0]}),
                                              (0.8, "kneel"), (1.4, "stand")]},
}

# Struck, shielded, killed: from his standing pose, down on his back or face down
# (where the two get-ups start).
STANDING = ("stand", (-0.1, 0), (0.1, 0))
CLIPS.update({"gothit": flinch(STANDING, 0.5, FRONT_RECOIL), "defend": block(STANDING, 0.5),
              "death1": fall_back(STANDING), "death2": crumple_forward(STANDING)})

# Airborne carry: a jump keeps the way he was going. The same poses with the
# root travelling forward, back or sideways (m/s, about the run's pace); the air
# states blend them by the stick, and a landing bleeds the pace off.
AIR_CARRY = {"_run": [0, 0, 4.5], "_back": [0, 0, -2.5], "_left": [-3.5, 0, 0], "_right": [3.5, 0, 0]}
for _base, _share in (("jump", 1.0), ("in_air", 1.0), ("land", 0.4)):
    for _suffix, _v in AIR_CARRY.items():
        CLIPS[_base + _suffix] = dict(CLIPS[_base], root={"velocity": [c * _share for c in _v]})

# Armed locomotion: the hand-written cycles with the arms held for the weapon.
ARMED = {"sword": SWORD_ARMS, "bow": BOW_ARMS}
