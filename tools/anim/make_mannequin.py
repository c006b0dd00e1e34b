#!/usr/bin/env python3
"""Writes assets/templates/mannequin.json: the segmented character every
figure of the game is built on.

The skeleton stands on its root's origin, facing +Z, arms hanging: hips at
1 m, ankles 0.09 m above the ground (so a foot IK target is the ground point
plus 0.09 m). Every bone's local frame lines up with its parent's, which is
what lets clips mirror poses. Each bone carries one primitive mesh; the larger
ones carry a ragdoll collider and body as well, dormant in the template:
colliders and bodies switched off (a switched-off body costs the physics step
nothing) and bodies kinematic, all on physics layer 8. Mannequin's
SetRagdollActive switches them on. Every ragdoll bone but the hips carries a
CharacterJoint to the nearest bone above it with a body; joints cost nothing
while their bodies are off.

Run from the repository root: python3 tools/anim/make_mannequin.py
"""
import json
import os

LAYER = 8

# name, parent, local offset, mesh (primitive, size, center), ragdoll (collider, mass) or None.
# Colliders of bones with no joint between them stay apart at rest (hips and
# chest a little narrower than their meshes, forearms clear of the thighs).
# Sizes are metres: box extents; sphere, capsule, cylinder: x = diameter, y = height.
LEFT = [
    ("leftUpperArm", "chest", (-0.2, 0.17, 0), ("Capsule", (0.09, 0.3, 0.09), (0, -0.14, 0)),
     ({"type": "CapsuleCollider", "radius": 0.05, "height": 0.32, "center": [0, -0.14, 0]}, 1.0)),
    ("leftLowerArm", "leftUpperArm", (0, -0.28, 0), ("Capsule", (0.08, 0.28, 0.08), (0, -0.13, 0)),
     ({"type": "CapsuleCollider", "radius": 0.04, "height": 0.36, "center": [0, -0.17, 0]}, 0.75)),
    ("leftHand", "leftLowerArm", (0, -0.26, 0), ("Box", (0.045, 0.13, 0.08), (0, -0.065, 0)), None),
    ("leftUpperLeg", "hips", (-0.1, -0.06, 0), ("Capsule", (0.14, 0.45, 0.14), (0, -0.215, 0)),
     ({"type": "CapsuleCollider", "radius": 0.07, "height": 0.4, "center": [0, -0.25, 0]}, 2.0)),
    ("leftLowerLeg", "leftUpperLeg", (0, -0.43, 0), ("Capsule", (0.11, 0.44, 0.11), (0, -0.21, 0)),
     ({"type": "CapsuleCollider", "radius": 0.055, "height": 0.5, "center": [0, -0.24, 0]}, 1.5)),
    ("leftFoot", "leftLowerLeg", (0, -0.42, 0), ("Box", (0.1, 0.08, 0.25), (0, -0.05, 0.06)), None),
]

MIDDLE = [
    ("hips", "", (0, 1.0, 0), ("Box", (0.32, 0.18, 0.2), (0, -0.02, 0)),
     ({"type": "BoxCollider", "size": [0.3, 0.2, 0.2], "center": [0, -0.02, 0]}, 3.0)),
    ("spine", "hips", (0, 0.1, 0), ("Box", (0.28, 0.2, 0.17), (0, 0.1, 0)), None),
    ("chest", "spine", (0, 0.2, 0), ("Box", (0.38, 0.26, 0.21), (0, 0.1, 0)),
     ({"type": "BoxCollider", "size": [0.3, 0.42, 0.2], "center": [0, 0.01, 0]}, 3.0)),
    ("neck", "chest", (0, 0.22, 0), ("Cylinder", (0.1, 0.1, 0.1), (0, 0.05, 0)), None),
    ("head", "neck", (0, 0.1, 0), ("Sphere", (0.24, 0.24, 0.24), (0, 0.1, 0.01)),
     ({"type": "SphereCollider", "radius": 0.12, "center": [0, 0.1, 0]}, 1.0)),
]

PRIMITIVES = {"Box": 0, "Sphere": 1, "Capsule": 2, "Cylinder": 3}

# Ragdoll joints by bone (sides share one entry): anchor in the bone's frame,
# pitch range (the twist about the bone's X: negative swings a limb forward,
# knees bend positive, elbows negative), then roll (sideways, about Z) and yaw
# (about the bone's length) either way, degrees. Left and right are mirror
# images, and mirroring keeps pitch and flips roll and yaw, so the symmetric
# roll and yaw ranges serve both sides.
JOINTS = {
    "chest": ((0, -0.2, 0), (-20, 45), 20, 25),  # at the spine's base
    "head": ((0, -0.1, 0), (-35, 40), 25, 50),   # at the neck's base
    "UpperArm": ((0, 0, 0), (-110, 40), 60, 40),
    "LowerArm": ((0, 0, 0), (-130, 0), 5, 15),
    "UpperLeg": ((0, 0, 0), (-100, 20), 35, 25),
    "LowerLeg": ((0, 0, 0), (0, 130), 3, 5),
}


def mirror(bones):
    out = []
    for name, parent, (x, y, z), (prim, size, (cx, cy, cz)), rag in bones:
        flip = lambda s: "right" + s[4:] if s.startswith("left") else s
        if rag:
            col = dict(rag[0])
            col["center"] = [-col["center"][0], col["center"][1], col["center"][2]]
            rag = (col, rag[1])
        out.append((flip(name), flip(parent), (-x, y, z), (prim, size, (-cx, cy, cz)), rag))
    return out


def num(v):
    return round(float(v), 4)


def vec(v):
    return [num(c) for c in v]


def joint(name, body_path):
    key = name[4:] if name.startswith("left") else name[5:] if name.startswith("right") else name
    anchor, (low, high), roll, yaw = JOINTS[key]
    return {"type": "CharacterJoint", "connectedBody": {"ref": body_path + "#Rigidbody"}, "anchor": vec(anchor),
            "axis": [1, 0, 0], "swingAxis": [0, 0, 1], "twistLowLimit": low, "twistHighLimit": high,
            "swingLimit": roll, "swing2Limit": yaw}


def bone_object(bone, children, body_path):
    """body_path: the object path of the nearest bone above with a ragdoll body."""
    name, _, offset, (prim, size, center), rag = bone
    comps = [{"type": "MeshRenderer", "primitive": PRIMITIVES[prim], "size": vec(size), "center": vec(center)}]
    if rag:
        col, mass = rag
        col = dict(col)
        col["enabled"] = False
        for k in ("size", "center"):
            if k in col:
                col[k] = vec(col[k])
        comps.append(col)
        comps.append({"type": "Rigidbody", "mass": mass, "isKinematic": True, "enabled": False})
        if body_path:
            comps.append(joint(name, body_path))
    obj = {"name": name, "layer": LAYER, "position": vec(offset), "components": comps}
    if name == "head":
        # A dark band across the face shows where the figure looks.
        children = children + [{"name": "face", "layer": LAYER, "position": [0, 0.12, 0.1],
                                "components": [{"type": "MeshRenderer", "primitive": 0, "size": [0.17, 0.045, 0.05],
                                                "color": [0.08, 0.08, 0.1, 1]}]}]
    if children:
        obj["children"] = children
    return obj


def dump(v, indent=0):
    """JSON with short objects and number lists kept on one line."""
    flat = json.dumps(v)
    if len(flat) <= 100 or not isinstance(v, (dict, list)):
        return flat
    pad, inner = " " * indent, " " * (indent + 2)
    if isinstance(v, list):
        return "[\n" + ",\n".join(inner + dump(e, indent + 2) for e in v) + "\n" + pad + "]"
    items = [inner + json.dumps(k) + ": " + dump(e, indent + 2) for k, e in v.items()]
    return "{\n" + ",\n".join(items) + "\n" + pad + "}"


def build():
    bones = MIDDLE + LEFT + mirror(LEFT)
    by_parent = {}
    for b in bones:
        by_parent.setdefault(b[1], []).append(b)

    def tree(bone, path, body_path):
        path = path + "/" + bone[0]
        below = path if bone[4] else body_path
        return bone_object(bone, [tree(c, path, below) for c in by_parent.get(bone[0], [])], body_path)

    (hips,) = by_parent[""]
    return {"name": "Mannequin", "components": [{"type": "Mannequin"}], "children": [tree(hips, "/Mannequin", None)]}


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    path = os.path.join(root, "assets", "templates", "mannequin.json")
    text = dump(build())
    with open(path, "w") as f:
        f.write("// Generated by tools/anim/make_mannequin.py; edit that and run it again.\n")
        f.write("// Hips are the root bone; bone frames line up with their parents'. Ragdoll\n")
        f.write("// colliders and (kinematic) bodies are off until the ragdoll is switched on;\n")
        f.write("// joints tie each ragdoll bone to the one above.\n")
        f.write(text + "\n")
    print(path)


if __name__ == "__main__":
    main()
