"""The guards' attacks as lunges. A guard stops short of the hero (2.5 m
armed, 1.5 m unarmed) and has no root motion, so each blow carries the body
forward within the clip: the front foot steps out, the hips travel over it and
the blow lands at the far end, then the feet step back to the ready stance.

A lunge is a list of (t, body) keys; a body is the hips, each foot (x, z on
the ground, an optional lift) and the upper body's bones. Feet on the ground
stay where they landed from key to key; only a lifted foot travels.
"""
from guard_poses import READY_LEFT, READY_RIGHT
from hero_poses import merge
from leg_ik import planted


def body(hips, rot, left, right, upper, left_toe=0.0, right_toe=0.0):
    """One key's bones: the legs reaching their ankles, the upper body on top."""
    return merge(planted(hips, rot, left, right, left_toe, right_toe), upper)


def lunge(length, *keys):
    """An attack from the ready stance and back to it; keys (t, bones) in between."""
    return {"length": length, "keys": [(0, "ready")] + [(t, "ready", b) for t, b in keys] + [(length, "ready")]}


# Where the front foot lands and the hips travel to, per reach: a fist at
# 1.2 m wants a short step, the blade at 2.2 m a long one, a kick at 2.2 m
# the body right over the front foot.
STRAIGHT_STEP, STRAIGHT_HIPS = (-0.15, 0.6), [0, 0.86, 0.38]
HOOK_STEP, HOOK_HIPS = (-0.15, 0.7), [0, 0.82, 0.45]
BLADE_STEP, BLADE_HIPS = (-0.16, 0.98), [0, 0.74, 0.52]
KICK_STEP, KICK_HIPS = (-0.1, 0.98), [0, 0.97, 1.25]
# A close kick, from the unarmed stand-off, travels this share of the way and reaches 1.25 m.
CLOSE_KICK = 0.2
# The back foot rises on its toes at full stretch.
BACK_TOE = 35


def stepping(front, lift, hips, rot, upper, right=READY_RIGHT, right_toe=0.0):
    """The front foot off the ground on its way out or back, lifted by `lift`."""
    return body(hips, rot, (front[0], front[1], lift), right, upper, 10.0, right_toe)


def punch(length, chamber, out, rot_out, blow, hold, step=STRAIGHT_STEP, hips=STRAIGHT_HIPS):
    """A stepping punch: the front foot out as the fist goes, both back after."""
    mid = (READY_LEFT[0], (READY_LEFT[1] + step[1]) / 2)
    return lunge(length,
                 (blow * 0.5, stepping(mid, 0.07, [0, 0.92, 0.13], [0, -12, 0], chamber)),
                 (blow, body(hips, rot_out, step, READY_RIGHT, out, right_toe=BACK_TOE)),
                 (hold, body(hips, rot_out, step, READY_RIGHT, out, right_toe=BACK_TOE)),
                 (hold + (length - hold) * 0.45, stepping(mid, 0.06, [0, 0.92, 0.12], [0, -12, 0], chamber)))


def blade(length, wind, cut, follow, blow, hold):
    """A sword lunge: the blade swung up as the front foot leaves, the cut landing
    with it far out, the follow-through held before stepping back."""
    mid = (READY_LEFT[0], (READY_LEFT[1] + BLADE_STEP[1]) / 2)
    rot = [0, -25, 0]
    return lunge(length,
                 (blow * 0.55, stepping(mid, 0.1, [0, 0.9, 0.22], [0, -14, 0], wind)),
                 (blow, body(BLADE_HIPS, rot, BLADE_STEP, READY_RIGHT, cut, right_toe=BACK_TOE)),
                 (hold, body(BLADE_HIPS, rot, BLADE_STEP, READY_RIGHT, follow, right_toe=BACK_TOE)),
                 (hold + (length - hold) * 0.5, stepping(mid, 0.08, [0, 0.88, 0.22], [0, -14, 0], follow)))


def kick(length, guard, chamber, out, follow, blow, hold, rot_chamber, rot_out, travel=1.0):
    """A stepping kick with the right (rear) leg: the front foot steps far out,
    the hips ride over it as the right knee comes up, the leg strikes, folds
    back and steps down behind; then the front foot steps home.
    chamber/out/follow are (right ankle, toe) at those keys, placed for the
    full lunge. `travel` shortens it: the step and the hips' way forward shrink
    to that share and the kicking leg keeps its place on the hips, so the
    reach drops by the hips' way lost."""
    step = (KICK_STEP[0], READY_LEFT[1] + (KICK_STEP[1] - READY_LEFT[1]) * travel)
    mid = (READY_LEFT[0], (READY_LEFT[1] + step[1]) / 2)

    def hips(y, z):
        return [0, y, z * travel]

    def on_front(y, z, rot, ankle_toe, upper):
        (x, az, up), toe = ankle_toe
        return body(hips(y, z), rot, step, (x, az - z * (1 - travel), up), upper, right_toe=toe)

    chamber_z = KICK_HIPS[2] - 0.3
    after = hold + (length - hold) * 0.3
    return lunge(length,
                 (blow * 0.32, stepping(mid, 0.12, hips(0.93, 0.42), [0, -10, 0], guard, right_toe=BACK_TOE)),
                 (blow * 0.66, on_front(0.96, chamber_z, rot_chamber, chamber, guard)),
                 (blow, on_front(KICK_HIPS[1], KICK_HIPS[2], rot_out, out, guard)),
                 (hold, on_front(KICK_HIPS[1], KICK_HIPS[2], rot_out, follow, guard)),
                 (after, on_front(0.96, chamber_z, rot_chamber, chamber, guard)),
                 # The kicking foot comes down behind, the stance long and low, before the front foot steps back.
                 (after + (length - after) * 0.4,
                  body(hips(0.8, 0.42), [0, -10, 0], step, READY_RIGHT, guard, right_toe=BACK_TOE)),
                 (after + (length - after) * 0.75, stepping(mid, 0.1, hips(0.9, 0.16), [0, -10, 0], guard)))
