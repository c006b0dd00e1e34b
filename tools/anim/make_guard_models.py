#!/usr/bin/env python3
"""Writes the guards' templates in assets/templates/npc/. Run from the
repository root after editing the looks below.

guard_body.json is the working guard: the mannequin, the hit zones on fists,
feet and sword, the sword model, the body, agent, clips and EnemyAI. The
looks build on it:
  guard.json         foot soldier: rust lacquer, iron chest plate, wide hat
  captain.json       indigo and gold, horned helmet, a banner on his back
  shield_guard.json  the foot soldier with a round shield on his left arm
  gladiator.json     the arena fighter: bare chest, bronze crested helmet,
                     an arm guard on his sword arm; tougher than a soldier
plus health_bar.json, the bar a guard shows once he is hurt."""
import json
import os

BONES = "hips/spine/chest"
RIGHT_HAND = BONES + "/rightUpperArm/rightLowerArm/rightHand"
LEFT_HAND = BONES + "/leftUpperArm/leftLowerArm/leftHand"
HEAD = BONES + "/neck/head"

CLIPS = ["idle", "talking", "sitting01", "sitting02", "walking", "run", "punch01", "punch02",
         "kicking01", "kicking02", "kicking01_close", "kicking02_close", "sword01", "sword02", "defend",
         "gothit01", "gothit02", "death01", "death02", "death03", "death04", "death05"]

# The guards' hit zones have a layer of their own (EnemyAI::kHitZoneLayer), which meets the hero's only.
ZONE_LAYER = 12

IRON = [0.28, 0.29, 0.32, 1]
DARK_IRON = [0.16, 0.16, 0.18, 1]
GOLD = [0.86, 0.7, 0.26, 1]
WOOD = [0.45, 0.3, 0.17, 1]


def mesh(primitive, size, center=(0, 0, 0), color=IRON, rotation=None):
    m = {"type": "MeshRenderer", "primitive": primitive, "size": list(size), "center": list(center), "color": color}
    if rotation:
        m["rotation"] = list(rotation)
    return m


def box(size, center=(0, 0, 0), color=IRON):
    return mesh(0, size, center, color)


def piece(name, components, position=(0, 0, 0), rotation=None):
    o = {"name": name, "layer": 8, "position": list(position), "components": components}
    if rotation:
        o["rotation"] = list(rotation)
    return o


def hit_zone(name, kind, size, position):
    """A blow of the guard's: a trigger on its own kinematic body, off until
    the guard attacks."""
    return {
        "name": name, "tag": "Weapon", "layer": ZONE_LAYER, "position": list(position),
        "components": [
            {"type": "BoxCollider", "size": list(size), "isTrigger": True, "enabled": False},
            {"type": "Rigidbody", "isKinematic": True},
            {"type": "PlayerWeapon", "currentWeapon": kind},
            {"type": "GuardHitZone"},
        ],
    }


def sword():
    """A katana in the right fist, blade along the hand's +Z as the hero holds his."""
    return {
        "name": "Sword", "tag": "Weapon", "layer": ZONE_LAYER, "position": [0, -0.075, 0], "rotation": [90, 0, 0],
        "components": [
            box((0.03, 0.25, 0.036), (0, 0.02, 0), [0.1, 0.08, 0.07, 1]),
            mesh(3, (0.085, 0.012, 0.085), (0, 0.152, 0), GOLD),
            box((0.008, 0.72, 0.032), (0, 0.52, 0), [0.8, 0.82, 0.86, 1]),
            {"type": "BoxCollider", "size": [0.05, 0.74, 0.07], "center": [0, 0.52, 0], "isTrigger": True, "enabled": False},
            {"type": "Rigidbody", "isKinematic": True},
            {"type": "PlayerWeapon", "currentWeapon": 6},
            {"type": "GuardHitZone"},
        ],
    }


ZONES = [
    ("HitZone_LeftHand", 0, LEFT_HAND, (0.12, 0.12, 0.12), (0, -0.065, 0)),
    ("HitZone_RightHand", 1, RIGHT_HAND, (0.12, 0.12, 0.12), (0, -0.065, 0)),
    ("HitZone_LeftFoot", 2, "hips/leftUpperLeg/leftLowerLeg/leftFoot", (0.14, 0.14, 0.2), (0, -0.04, 0.07)),
    ("HitZone_RightFoot", 3, "hips/rightUpperLeg/rightLowerLeg/rightFoot", (0.14, 0.14, 0.2), (0, -0.04, 0.07)),
]


def zone_path(bone, name):
    return "/Guard/" + bone + "/" + name


def guard_body():
    attach = {}
    for name, kind, bone, size, pos in ZONES:
        attach.setdefault(bone, []).append(hit_zone(name, kind, size, pos))
    attach[RIGHT_HAND].append(sword())
    colliders = [{"ref": zone_path(bone, name) + "#BoxCollider"} for name, _, bone, _, _ in ZONES]
    colliders.append({"ref": zone_path(RIGHT_HAND, "Sword") + "#BoxCollider"})
    return {
        "template": "templates/mannequin.json",
        "name": "Guard",
        "tag": "Enemy",
        "layer": 11,
        "attach": attach,
        "components": [
            # The body the hero's blows and arrows meet; switched off at death.
            {"type": "BoxCollider", "size": [0.6, 1.8, 0.5], "center": [0, 0.9, 0]},
            {"type": "Rigidbody", "mass": 60, "freezeRotation": True, "isKinematic": True},
            {"type": "NavMeshAgent", "radius": 0.35, "height": 1.8, "speed": 1.5, "angularSpeed": 360,
             "acceleration": 12, "stoppingDistance": 1.5},
            {"type": "Animation", "clip": "anim/guard/idle.clip.json",
             "clips": ["anim/guard/%s.clip.json" % c for c in CLIPS]},
            {"type": "EnemyAI",
             "healthBar": {"template": "templates/npc/health_bar.json"},
             "bloodParticle": {"template": "templates/effects/blood_burst.json"},
             "weapons": [{"ref": zone_path(RIGHT_HAND, "Sword")}],
             "weaponColliders": colliders},
            {"type": "MinimapMarker", "color": [0.9, 0.15, 0.1, 1]},
        ],
    }


def look(name, top, bottom, feet, attach, extra=None, components=None):
    t = {
        "template": "templates/npc/guard_body.json",
        "name": name,
        "overrides": {"#Mannequin": {"topColor": top, "bottomColor": bottom, "feetColor": feet}},
        "attach": attach,
    }
    if components:
        t["components"] = components
    if extra:
        t["overrides"].update(extra)
    return t


def soldier_gear(lacquer):
    return {
        # A wide flat hat over the helmet: the foot soldier's outline.
        HEAD: [piece("Hat", [mesh(1, (0.5, 0.1, 0.5), (0, 0.2, 0), DARK_IRON),
                             mesh(1, (0.26, 0.16, 0.26), (0, 0.18, 0), lacquer)])],
        BONES: [piece("ChestPlate", [box((0.42, 0.3, 0.25), (0, 0.1, 0), IRON),
                                     box((0.43, 0.05, 0.26), (0, 0.02, 0), lacquer)])],
        BONES + "/leftUpperArm": [piece("ShoulderLeft", [box((0.16, 0.1, 0.16), (0.02, -0.02, 0), IRON)])],
        BONES + "/rightUpperArm": [piece("ShoulderRight", [box((0.16, 0.1, 0.16), (-0.02, -0.02, 0), IRON)])],
        # Armoured skirt plates over the hips.
        "hips": [piece("Skirt", [box((0.38, 0.16, 0.25), (0, -0.12, 0), IRON)])],
    }


def guard():
    return look("Guard", [0.55, 0.18, 0.12, 1], [0.17, 0.19, 0.27, 1], [0.12, 0.09, 0.07, 1],
                soldier_gear([0.6, 0.16, 0.1, 1]))


def shield_guard():
    gear = soldier_gear([0.25, 0.35, 0.6, 1])
    # The shield rides on the forearm, its face outwards (towards the figure's left).
    gear[BONES + "/leftUpperArm/leftLowerArm"] = [piece("Shield", [
        mesh(3, (0.62, 0.05, 0.62), (0, 0, 0), WOOD),
        mesh(3, (0.66, 0.035, 0.66), (0, -0.006, 0), DARK_IRON),
        mesh(1, (0.12, 0.06, 0.12), (0, 0.03, 0), GOLD),
    ], position=(-0.07, -0.12, 0.02), rotation=(0, 0, 90))]
    return look("ShieldGuard", [0.22, 0.3, 0.5, 1], [0.15, 0.16, 0.2, 1], [0.12, 0.09, 0.07, 1], gear,
                {"#EnemyAI": {"isArrowAndSurrikenAccepted": True}})


def gladiator():
    bronze = [0.72, 0.5, 0.24, 1]
    crest = [0.78, 0.12, 0.1, 1]
    leather = [0.36, 0.22, 0.12, 1]
    return look("Gladiator", [0.76, 0.56, 0.42, 1], [0.62, 0.14, 0.12, 1], [0.3, 0.2, 0.12, 1], {
        # A full bronze helmet with a tall crest from front to back.
        HEAD: [piece("Helmet", [
            mesh(1, (0.3, 0.26, 0.3), (0, 0.14, 0), bronze),
            box((0.4, 0.03, 0.4), (0, 0.05, 0), bronze),
            box((0.04, 0.16, 0.34), (0, 0.33, 0), crest),
            box((0.2, 0.02, 0.02), (0, 0.14, 0.15), DARK_IRON),
        ])],
        # Bare chest: only a belt and a strap across it.
        BONES: [piece("Strap", [box((0.07, 0.42, 0.27), (0, 0.08, 0), leather)], rotation=(0, 0, 35))],
        "hips": [piece("Belt", [box((0.4, 0.09, 0.27), (0, 0.0, 0), bronze),
                                box((0.34, 0.22, 0.24), (0, -0.14, 0), [0.62, 0.14, 0.12, 1])])],
        # The sword arm wrapped from shoulder to wrist.
        BONES + "/rightUpperArm": [piece("ArmGuard", [box((0.14, 0.3, 0.14), (0, -0.14, 0), bronze)])],
        BONES + "/rightUpperArm/rightLowerArm": [piece("ArmGuardLow", [box((0.12, 0.26, 0.12), (0, -0.12, 0),
                                                                           bronze)])],
        BONES + "/leftUpperArm": [piece("ShoulderLeft", [box((0.18, 0.1, 0.18), (0.02, -0.02, 0), leather)])],
    }, {"#EnemyAI": {"hasWeapon": True, "currentHealth": 200}})


def captain():
    indigo = [0.26, 0.17, 0.44, 1]
    return look("Captain", indigo, [0.1, 0.1, 0.14, 1], [0.08, 0.06, 0.05, 1], {
        # Horned helmet: a dome with a gold crest.
        HEAD: [piece("Helmet", [
            mesh(1, (0.3, 0.22, 0.3), (0, 0.16, -0.01), DARK_IRON),
            box((0.34, 0.05, 0.32), (0, 0.08, -0.02), DARK_IRON),
            box((0.03, 0.18, 0.02), (-0.07, 0.32, 0.12), GOLD),
            box((0.03, 0.18, 0.02), (0.07, 0.32, 0.12), GOLD),
            box((0.16, 0.04, 0.03), (0, 0.24, 0.13), GOLD),
        ])],
        BONES: [piece("Cuirass", [box((0.44, 0.32, 0.26), (0, 0.1, 0), indigo),
                                  box((0.45, 0.04, 0.27), (0, 0.2, 0), GOLD),
                                  box((0.45, 0.04, 0.27), (0, 0.0, 0), GOLD)]),
                # A banner on a pole above his back: a captain reads from across the yard.
                piece("Banner", [box((0.03, 1.0, 0.03), (0, 0.5, 0), WOOD),
                                 box((0.32, 0.5, 0.015), (0.17, 0.72, 0), [0.95, 0.93, 0.86, 1]),
                                 mesh(1, (0.14, 0.14, 0.02), (0.17, 0.74, -0.01), [0.75, 0.1, 0.1, 1])],
                      position=(0, 0.25, -0.16))],
        BONES + "/leftUpperArm": [piece("ShoulderLeft", [box((0.18, 0.12, 0.18), (0.02, -0.02, 0), GOLD)])],
        BONES + "/rightUpperArm": [piece("ShoulderRight", [box((0.18, 0.12, 0.18), (-0.02, -0.02, 0), GOLD)])],
        "hips": [piece("Skirt", [box((0.4, 0.2, 0.27), (0, -0.14, 0), indigo)])],
    }, {"#EnemyAI": {"hasWeapon": True, "rangeDistance": 10, "currentHealth": 150}},
        # Captains are the targets of their levels: an edge arrow points to each while he lives.
        [{"type": "OffscreenMarker", "color": [0.95, 0.3, 0.22, 1], "offset": [0, 2.7, 0]}])


def health_bar():
    """The first child is scaled to (2, 2, health left): its length runs along
    its own Z, turned to the guard's right, and shrinks towards its left end."""
    return {
        "name": "HealthBar",
        "children": [
            {"name": "Bar", "position": [-0.3, 2.3, 0], "rotation": [0, 90, 0],
             "components": [mesh(0, (0.03, 0.03, 0.3), (0, 0, 0.15), [0.85, 0.12, 0.1, 1])]},
            {"name": "Back", "position": [0, 2.3, 0],
             "components": [mesh(0, (0.64, 0.09, 0.04), (0, 0, 0), [0.08, 0.08, 0.08, 1])]},
        ],
    }


HEADER = "// Generated by tools/anim/make_guard_models.py; edit that and run it again.\n"


def write_templates(templates, header):
    """Writes each (name, template) as assets/templates/npc/<name>.json, headed by the generator's note."""
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    out = os.path.join(root, "assets", "templates", "npc")
    os.makedirs(out, exist_ok=True)
    for name, t in templates:
        with open(os.path.join(out, name + ".json"), "w") as f:
            f.write(header)
            json.dump(t, f, indent=1)
            f.write("\n")


def main():
    write_templates((("guard_body", guard_body()), ("guard", guard()), ("captain", captain()),
                     ("shield_guard", shield_guard()), ("gladiator", gladiator()), ("health_bar", health_bar())),
                    HEADER)


if __name__ == "__main__":
    main()
