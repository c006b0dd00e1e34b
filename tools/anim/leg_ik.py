"""Legs planted on the ground: bone angles that put each ankle over a given
ground point (ankles ride 0.09 m above the soles) with the foot flat or on its
toes, whatever the hips do. Clips without root motion (the guards') need this
for feet that stay put while the body moves.

Angles are the mannequin's Euler degrees; a rotation is yaw * pitch * roll
(about Y, then X, then Z), as the clip loader builds it.
"""
import math

THIGH, SHIN, ANKLE = 0.43, 0.42, 0.09
TOE, HEEL = 0.185, 0.065  # the sole's ends ahead of and behind the ankle
HIP = {"left": (-0.1, -0.06, 0.0), "right": (0.1, -0.06, 0.0)}


def _rx(a):
    c, s = math.cos(a), math.sin(a)
    return [[1, 0, 0], [0, c, -s], [0, s, c]]


def _ry(a):
    c, s = math.cos(a), math.sin(a)
    return [[c, 0, s], [0, 1, 0], [-s, 0, c]]


def _rz(a):
    c, s = math.cos(a), math.sin(a)
    return [[c, -s, 0], [s, c, 0], [0, 0, 1]]


def _mul(a, b):
    return [[sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)] for i in range(3)]


def _apply(m, v):
    return [sum(m[i][k] * v[k] for k in range(3)) for i in range(3)]


def _t(m):
    return [[m[j][i] for j in range(3)] for i in range(3)]


def rotation(euler):
    p, y, r = (math.radians(a) for a in euler)
    return _mul(_mul(_ry(y), _rx(p)), _rz(r))


def euler_of(m):
    x = math.asin(max(-1.0, min(1.0, -m[1][2])))
    return [math.degrees(x), math.degrees(math.atan2(m[0][2], m[2][2])), math.degrees(math.atan2(m[1][0], m[1][1]))]


def _deg(a):
    d = math.degrees(a)
    return round((d + 180.0) % 360.0 - 180.0, 1)


def aim(along, bend):
    """Euler angles that lay a limb along `along` (parent frame) with its joint
    below bending the next bone towards `bend` (a knee folds its shin that way)."""
    n = lambda v: [c / math.sqrt(sum(e * e for e in v)) for c in v]
    y = n([-c for c in along])
    z = [-c for c in bend]
    z = n([a - b * sum(p * q for p, q in zip(z, y)) for a, b in zip(z, y)])
    x = [y[1] * z[2] - y[2] * z[1], y[2] * z[0] - y[0] * z[2], y[0] * z[1] - y[1] * z[0]]
    return [_deg(math.radians(a)) for a in euler_of([[x[i], y[i], z[i]] for i in range(3)])]


def leg(side, hips_pos, hips_rot, ankle, toe=0.0):
    """One leg's three bones reaching `ankle` (x, z on the ground; an optional
    third value raises the ankle, for a heel off the floor); `toe` pitches the
    foot toes-down in the world (negative: toes up), standing on its toe (heel)."""
    hips = rotation(hips_rot)
    hip = [a + b for a, b in zip(hips_pos, _apply(hips, HIP[side]))]
    lift = ankle[2] if len(ankle) > 2 else 0.0
    # A pitched foot rests on its toe or its heel, which raises the ankle.
    t = math.radians(toe)
    sole = max(ANKLE * math.cos(t) + TOE * math.sin(t), ANKLE * math.cos(t) - HEEL * math.sin(t))
    target = [ankle[0], sole + lift, ankle[1]]
    v = _apply(_t(hips), [t - h for t, h in zip(target, hip)])
    d = min(math.sqrt(sum(c * c for c in v)), THIGH + SHIN - 1e-4)
    k = math.acos(max(-1.0, min(1.0, (d * d - THIGH * THIGH - SHIN * SHIN) / (2 * THIGH * SHIN))))
    a, b = -(THIGH + SHIN * math.cos(k)), -SHIN * math.sin(k)
    r = math.asin(max(-1.0, min(1.0, -v[0] / a)))
    c = a * math.cos(r)
    p = math.atan2(v[2], v[1]) - math.atan2(b, c)
    thigh = [_deg(p), 0.0, _deg(r)]
    above = _mul(_mul(hips, rotation(thigh)), rotation([math.degrees(k), 0, 0]))
    want = rotation([toe, hips_rot[1], 0.0])
    foot = euler_of(_mul(_t(above), want))
    name = side + "UpperLeg", side + "LowerLeg", side + "Foot"
    return {name[0]: thigh, name[1]: [_deg(k), 0, 0], name[2]: [_deg(math.radians(x)) for x in foot]}


def planted(hips_pos, hips_rot, left, right, left_toe=0.0, right_toe=0.0):
    """The hips where given and both legs reaching their ankles."""
    out = {"hips": {"pos": [round(c, 3) for c in hips_pos], "rot": list(hips_rot)}}
    out.update(leg("left", hips_pos, hips_rot, left, left_toe))
    out.update(leg("right", hips_pos, hips_rot, right, right_toe))
    return out
