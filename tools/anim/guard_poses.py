"""The guards' poses, on top of the hero's (hero_poses.POSES): the same
mannequin and terms. Guards have no root motion, so every standing pose plants
its feet with leg_ik and a clip moves the body over feet that stay put.
"""
from hero_poses import POSES as HERO_POSES
from hero_poses import merge
from leg_ik import aim, planted

# The fighting-ready stance every attack, flinch and idle comes back to: left
# foot ahead, knees soft, fists (or the sword) up before the chest.
READY_LEFT, READY_RIGHT = (-0.15, 0.16), (0.16, -0.16)
READY_HIPS, READY_ROT = [0, 0.94, 0], [0, -10, 0]
READY_ARMS = {"leftUpperArm": [-30, 10, -10], "leftLowerArm": [-105, 0, 0], "leftHand": [0, 0, 0],
              "rightUpperArm": [-30, 0, 12], "rightLowerArm": [-60, 0, 0], "rightHand": [25, 0, 0]}
READY_BODY = {"spine": [6, 5, 0], "chest": [2, 5, 0], "neck": [-4, 0, 0], "head": [-2, 5, 0]}
READY = merge(planted(READY_HIPS, READY_ROT, READY_LEFT, READY_RIGHT), READY_BODY, READY_ARMS)
STANCE = ("ready", READY_LEFT, READY_RIGHT)


def ready(hips=None, rot=None, left=None, right=None, **toes):
    """The ready stance's legs with the hips moved; the feet stay where the stance put them."""
    return planted(hips or READY_HIPS, rot or READY_ROT, left or READY_LEFT, right or READY_RIGHT, **toes)


# Standing at ease, weight on both feet, arms loose.
EASE_LEFT, EASE_RIGHT = (-0.12, 0.02), (0.12, -0.02)
EASE = merge(planted([0, 0.98, 0], [0, 0, 0], EASE_LEFT, EASE_RIGHT),
             {"spine": [0, 0, 0], "chest": [0, 0, 0], "neck": [0, 0, 0], "head": [0, 0, 0],
              "leftUpperArm": [2, 0, -6], "leftLowerArm": [-15, 0, 0], "leftHand": [0, 0, 0],
              "rightUpperArm": [2, 0, 6], "rightLowerArm": [-15, 0, 0], "rightHand": [0, 0, 0]})

# Cross-legged on the ground: knees wide, shins crossed before the hips, hands on the knees.
CROSS_LEGGED = {
    "hips": {"pos": [0, 0.16, 0], "rot": [0, 0, 0]}, "spine": [10, 0, 0], "chest": [2, 0, 0], "neck": [-6, 0, 0],
    "leftUpperLeg": aim([-0.8, -0.05, 0.6], [0.6, -0.1, 0.8]), "leftLowerLeg": [145, 0, 0], "leftFoot": [0, 0, 0],
    "rightUpperLeg": aim([0.8, -0.05, 0.6], [-0.6, 0.1, 0.8]), "rightLowerLeg": [145, 0, 0],
    "rightFoot": [0, 0, 0],
    "leftUpperArm": [-25, 0, -20], "leftLowerArm": [-40, 0, 0],
    "rightUpperArm": [-25, 0, 20], "rightLowerArm": [-40, 0, 0],
}
# On a seat 0.45 m high: thighs level, shins down to flat feet, leaning on the knees.
SEAT_HIPS = [0, 0.57, 0]
ON_SEAT = merge(planted(SEAT_HIPS, [0, 0, 0], (-0.14, 0.45), (0.14, 0.42)),
                {"spine": [22, 0, 0], "chest": [6, 0, 0], "neck": [-18, 0, 0], "head": [-5, 0, 0],
                 "leftUpperArm": [-45, 0, -5], "leftLowerArm": [-55, 0, 0],
                 "rightUpperArm": [-45, 0, 5], "rightLowerArm": [-55, 0, 0]})

POSES = dict(HERO_POSES, ready=READY, ease=EASE, cross_legged=CROSS_LEGGED, on_seat=ON_SEAT)
