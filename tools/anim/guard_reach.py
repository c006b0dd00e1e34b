#!/usr/bin/env python3
"""How far a guard's attack clips reach: the clip sampled as the engine plays
it, the bones posed on the mannequin and each hit zone's box set against a
hero (a capsule of radius 0.3, 1.8 high) straight ahead. A zone reaches a
distance when it would touch the hero standing there; the reach is given to
the hero's near side, measured from the guard's origin along +Z. With it, how
far the hips get out and so how near the body comes to a hero at the stand-off.

Run from the repository root: python3 tools/anim/guard_reach.py [clip ...]
"""
import json
import math
import os
import sys

from leg_ik import _apply, _mul, rotation
from make_guard_models import RIGHT_HAND, ZONES
from make_mannequin import LEFT, MIDDLE, mirror

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CLIP_DIR = os.path.join(ROOT, "assets", "anim", "guard")
HERO_RADIUS, HERO_LOW, HERO_HIGH = 0.3, 0.3, 1.5  # the capsule's core segment
# The blade's collider in the hand: the sword's offset and turn, then its box.
SWORD = ("Sword", 6, RIGHT_HAND, (0, -0.075, 0), (90, 0, 0), (0.05, 0.74, 0.07), (0, 0.52, 0))
# Where the agent stops a guard, from the hero's centre.
STAND_OFF = {True: 2.5, False: 1.5}
ATTACKS = ["punch01", "punch02", "kicking01", "kicking02", "kicking01_close", "kicking02_close", "sword01", "sword02"]

BONES = {b[0]: (b[1], b[2]) for b in MIDDLE + LEFT + mirror(LEFT)}


def load(name):
    with open(os.path.join(CLIP_DIR, name + ".clip.json")) as f:
        return json.loads("".join(line for line in f if not line.startswith("//")))


# ---- sampling, as the clip player does it ------------------------------------


def _quat(m):
    w = math.sqrt(max(0.0, 1 + m[0][0] + m[1][1] + m[2][2])) / 2
    x = math.copysign(math.sqrt(max(0.0, 1 + m[0][0] - m[1][1] - m[2][2])) / 2, m[2][1] - m[1][2])
    y = math.copysign(math.sqrt(max(0.0, 1 - m[0][0] + m[1][1] - m[2][2])) / 2, m[0][2] - m[2][0])
    z = math.copysign(math.sqrt(max(0.0, 1 - m[0][0] - m[1][1] + m[2][2])) / 2, m[1][0] - m[0][1])
    return [w, x, y, z]


def _matrix(q):
    n = math.sqrt(sum(c * c for c in q))
    w, x, y, z = (c / n for c in q)
    return [[1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)],
            [2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)],
            [2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)]]


def _rot(v):
    return v["rot"] if isinstance(v, dict) else v


def sample(clip, t):
    """Bone name -> (local rotation matrix, hips position or None) at time t."""
    keys = clip["keys"]
    a = max([i for i, k in enumerate(keys) if k["t"] <= t] or [0])
    b = min(a + 1, len(keys) - 1)
    span = keys[b]["t"] - keys[a]["t"]
    u = min(1.0, max(0.0, (t - keys[a]["t"]) / span)) if span > 1e-6 else 0.0
    if clip.get("curve", "smooth") == "smooth":
        u = u * u * (3 - 2 * u)
    out = {}
    for name, va in keys[a]["bones"].items():
        vb = keys[b]["bones"][name]
        qa, qb = _quat(rotation(_rot(va))), _quat(rotation(_rot(vb)))
        if sum(p * q for p, q in zip(qa, qb)) < 0:
            qb = [-c for c in qb]
        pos = None
        if isinstance(va, dict) and "pos" in va:
            pos = [p + (q - p) * u for p, q in zip(va["pos"], vb["pos"])]
        out[name] = (_matrix([p + (q - p) * u for p, q in zip(qa, qb)]), pos)
    return out


# ---- the figure --------------------------------------------------------------


def frame(pose, bone):
    """World rotation and position of a bone; the guard stands on the origin facing +Z."""
    parent, offset = BONES[bone]
    rot, pos = pose.get(bone, ([[1, 0, 0], [0, 1, 0], [0, 0, 1]], None))
    if not parent:
        return rot, list(pos or offset)
    prot, ppos = frame(pose, parent)
    return _mul(prot, rot), [p + q for p, q in zip(ppos, _apply(prot, offset))]


def zones():
    """Every zone as (name, kind, bone, offset, turn, box size, box centre)."""
    out = [(n, k, b.split("/")[-1], p, (0, 0, 0), s, (0, 0, 0)) for n, k, b, s, p in ZONES]
    return out + [SWORD[:2] + (RIGHT_HAND.split("/")[-1],) + SWORD[3:]]


def zone_points(pose, zone, steps=4):
    """Points spread through the zone's box, in the world."""
    _, _, bone, offset, turn, size, centre = zone
    rot, pos = frame(pose, bone)
    zrot = _mul(rot, rotation(turn))
    zpos = [p + q for p, q in zip(pos, _apply(rot, offset))]
    pts = []
    grid = [i / steps - 0.5 for i in range(steps + 1)]
    for gx in grid:
        for gy in grid:
            for gz in grid:
                local = [c + g * s for c, g, s in zip(centre, (gx, gy, gz), size)]
                pts.append([p + q for p, q in zip(zpos, _apply(zrot, local))])
    return pts


def reach(pose, zone):
    """The farthest hero (near side, metres along +Z) the zone touches; None if it cannot."""
    best = None
    for x, y, z in zone_points(pose, zone):
        dy = max(0.0, HERO_LOW - y, y - HERO_HIGH)
        r2 = HERO_RADIUS * HERO_RADIUS - x * x - dy * dy
        if r2 >= 0:
            d = z + math.sqrt(r2) - HERO_RADIUS
            best = d if best is None else max(best, d)
    return best


def clip_reach(name, armed, dt=0.02):
    """The clip's farthest reach over its length: (reach, time, zone name)."""
    clip = load(name)
    live = [z for z in zones() if armed or z[1] != 6]
    best = (None, 0.0, "")
    for i in range(int(clip["length"] / dt) + 1):
        pose = sample(clip, i * dt)
        for z in live:
            r = reach(pose, z)
            if r is not None and (best[0] is None or r > best[0]):
                best = (r, i * dt, z[0])
    return best


def hips_out(name, dt=0.02):
    """The farthest the hips get ahead of the guard's origin over the clip (metres along +Z)."""
    clip = load(name)
    return max(sample(clip, i * dt)["hips"][1][2] for i in range(int(clip["length"] / dt) + 1))


def armed(name):
    """Whether the guard that plays the clip is armed: an unarmed one punches and kicks from close."""
    return not (name.startswith("punch") or name.endswith("_close"))


def main(names):
    for name in names or ATTACKS:
        hips, sword = hips_out(name), armed(name)
        r, t, zone = clip_reach(name, sword)
        print("%-15s %-8s reach %s at %.2f s (%s); hips %.2f m out, %.2f m from the hero's centre" % (
            name, "armed" if sword else "unarmed", "none" if r is None else "%.2f m" % r, t, zone, hips,
            STAND_OFF[sword] - hips))


if __name__ == "__main__":
    main(sys.argv[1:])
