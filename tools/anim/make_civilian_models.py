#!/usr/bin/env python3
"""Writes the civilians' templates in assets/templates/npc/. Run from the
repository root after editing the looks below.

civilian_body.json is the working civilian: the mannequin, body, box
collider, the panic sphere (a 4 m trigger around him, on its own child), agent, clips and
CivillionAI, tagged "Civillion". The looks build on it:
  civilian_male.json    ochre tunic, indigo trousers, a wide straw hat
  civilian_female.json  plum blouse, a long wine-red skirt to the ankles, headscarf and bun
  prisoner.json         grey rags, bare feet, iron shackles; waits behind his door
  priest.json           long white robe with a saffron sash and stole, a tall white hat
  spectator.json        the male body in green with a headband, cheering (ChangeCivillionAnimations)
  priest_menu.json      the priest's look walking up to the main menu's hero (PriestMenuController)
They share the looks' helpers with make_guard_models.py."""
from make_guard_models import BONES, DARK_IRON, HEAD, box, mesh, piece, write_templates

CLIPS = ["idle", "walking", "run", "terrified", "dua", "Victory", "Clapping",
         "death01", "death02", "death03", "death04", "death05"]
CHEER_CLIPS = ["idle", "Victory", "Clapping"]
# The hero this near makes a civilian panic.
PANIC_RADIUS = 4.0
PANIC_LAYER = 14

STRAW = [0.82, 0.7, 0.42, 1]
WHITE = [0.94, 0.93, 0.88, 1]
SAFFRON = [0.95, 0.55, 0.12, 1]
HAIR = [0.1, 0.07, 0.05, 1]


def cylinder(size, center, color):
    return mesh(3, size, center, color)


def clip_player(default, names):
    return {"type": "Animation", "clip": "anim/civilian/%s.clip.json" % default,
            "clips": ["anim/civilian/%s.clip.json" % c for c in names]}


def civilian_body():
    return {
        "template": "templates/mannequin.json",
        "name": "Civilian",
        "tag": "Civillion",
        "layer": 11,
        # The trigger that notices the hero, on a layer that meets only the hero's
        # (CivillionAI::kPanicLayer), so a crowd does not set one another off.
        "children": [{"name": "PanicSphere", "layer": PANIC_LAYER, "components": [
            {"type": "SphereCollider", "radius": PANIC_RADIUS, "center": [0, 0.9, 0], "isTrigger": True},
            {"type": "CivilianPanicSphere"}]}],
        "components": [
            # The body arrows meet; switched off at death.
            {"type": "BoxCollider", "size": [0.5, 1.7, 0.4], "center": [0, 0.85, 0]},
            {"type": "Rigidbody", "mass": 55, "freezeRotation": True},
            {"type": "NavMeshAgent", "radius": 0.3, "height": 1.7, "speed": 1, "angularSpeed": 360,
             "acceleration": 8, "stoppingDistance": 1},
            clip_player("idle", CLIPS),
            {"type": "CivillionAI", "shieldParticleEffect": {"template": "templates/effects/blessing_burst.json"}},
        ],
    }


def look(name, skin, top, bottom, feet, attach, fields=None):
    t = {
        "template": "templates/npc/civilian_body.json",
        "name": name,
        "overrides": {"#Mannequin": {"skinColor": skin, "topColor": top, "bottomColor": bottom, "feetColor": feet}},
        "attach": attach,
    }
    if fields:
        t["overrides"]["#CivillionAI"] = fields
    return t


SKIN = [0.86, 0.69, 0.55, 1]
DARK_SKIN = [0.62, 0.45, 0.32, 1]


def male_gear(tunic, hat_color):
    return {
        # A wide shallow straw hat: the townsman's outline from afar.
        HEAD: [piece("StrawHat", [cylinder((0.62, 0.04, 0.62), (0, 0.17, 0), hat_color),
                                  mesh(1, (0.26, 0.14, 0.26), (0, 0.2, 0), hat_color)])],
        # A belted tunic that hangs over the hips.
        BONES: [piece("Belt", [box((0.36, 0.05, 0.24), (0, -0.02, 0), [0.3, 0.2, 0.1, 1])])],
        "hips": [piece("TunicHem", [box((0.4, 0.2, 0.27), (0, -0.08, 0), tunic)])],
    }


def civilian_male():
    tunic = [0.66, 0.47, 0.2, 1]
    return look("CivilianMale", SKIN, tunic, [0.2, 0.24, 0.42, 1], [0.3, 0.22, 0.14, 1],
                male_gear(tunic, STRAW), {"isMale": True})


def civilian_female():
    blouse = [0.5, 0.22, 0.45, 1]
    skirt = [0.55, 0.1, 0.18, 1]
    return look("CivilianFemale", SKIN, blouse, skirt, [0.25, 0.12, 0.1, 1], {
        HEAD: [piece("Hair", [mesh(1, (0.15, 0.15, 0.15), (0, 0.1, -0.12), HAIR),
                              mesh(1, (0.25, 0.12, 0.25), (0, 0.14, -0.02), HAIR)]),
               piece("Headscarf", [box((0.27, 0.05, 0.25), (0, 0.21, 0), [0.95, 0.78, 0.3, 1])])],
        # The long skirt: a wide cylinder from the waist to the ankles.
        "hips": [piece("Skirt", [cylinder((0.5, 0.85, 0.5), (0, -0.42, 0), skirt),
                                 cylinder((0.52, 0.06, 0.52), (0, -0.82, 0), [0.85, 0.7, 0.3, 1])])],
        BONES: [piece("Sash", [box((0.37, 0.06, 0.25), (0, -0.02, 0), [0.95, 0.78, 0.3, 1])])],
    }, {"isMale": False})


def prisoner():
    rags = [0.42, 0.4, 0.36, 1]
    return look("Prisoner", DARK_SKIN, rags, [0.33, 0.3, 0.27, 1], DARK_SKIN, {
        HEAD: [piece("MattedHair", [mesh(1, (0.25, 0.12, 0.25), (0, 0.13, -0.02), [0.2, 0.17, 0.13, 1])])],
        # Torn edges hanging unevenly off the tunic.
        "hips": [piece("Rags", [box((0.14, 0.22, 0.26), (-0.12, -0.1, 0), rags),
                                box((0.12, 0.14, 0.26), (0.05, -0.05, 0.01), rags),
                                box((0.1, 0.26, 0.25), (0.15, -0.12, -0.01), [0.36, 0.34, 0.3, 1])])],
        BONES + "/leftUpperArm/leftLowerArm/leftHand": [
            piece("ShackleLeft", [cylinder((0.11, 0.05, 0.11), (0, 0.05, 0), DARK_IRON)])],
        BONES + "/rightUpperArm/rightLowerArm/rightHand": [
            piece("ShackleRight", [cylinder((0.11, 0.05, 0.11), (0, 0.05, 0), DARK_IRON)])],
    }, {"isMale": True, "isPrisoner": True})


PRIEST_COLORS = {"skinColor": SKIN, "topColor": WHITE, "bottomColor": WHITE, "feetColor": [0.55, 0.4, 0.25, 1]}


def priest_gear():
    return {
        # A tall white hat with a saffron band.
        HEAD: [piece("PriestHat", [cylinder((0.24, 0.3, 0.24), (0, 0.27, 0), WHITE),
                                   cylinder((0.25, 0.05, 0.25), (0, 0.16, 0), SAFFRON),
                                   mesh(1, (0.1, 0.1, 0.1), (0, 0.44, 0), SAFFRON)])],
        # The robe falls to the feet; a saffron stole down his front.
        "hips": [piece("Robe", [cylinder((0.52, 0.92, 0.52), (0, -0.45, 0), WHITE),
                                cylinder((0.54, 0.05, 0.54), (0, -0.88, 0), SAFFRON)])],
        BONES: [piece("Stole", [box((0.08, 0.5, 0.02), (-0.08, 0.05, 0.13), SAFFRON),
                                box((0.08, 0.5, 0.02), (0.08, 0.05, 0.13), SAFFRON),
                                box((0.38, 0.06, 0.26), (0, -0.05, 0), SAFFRON)])],
    }


def priest():
    c = PRIEST_COLORS
    return look("Priest", c["skinColor"], c["topColor"], c["bottomColor"], c["feetColor"], priest_gear(),
                {"isPriest": True, "isMale": True})


def figure(name, colors, attach, components):
    """A mannequin that only plays clips: no body, agent or AI of a civilian."""
    return {"template": "templates/mannequin.json", "name": name, "layer": 11,
            "overrides": {"#Mannequin": colors}, "attach": attach, "components": components}


def spectator():
    """The townsman's body cheering in place: no stroll, no panic, no agent."""
    shirt = [0.18, 0.5, 0.3, 1]
    gear = male_gear(shirt, STRAW)
    gear[HEAD] = [piece("Headband", [box((0.25, 0.05, 0.25), (0, 0.1, 0), [0.85, 0.15, 0.12, 1])])]
    return figure("Spectator", {"skinColor": SKIN, "topColor": shirt, "bottomColor": [0.35, 0.28, 0.2, 1],
                                "feetColor": [0.3, 0.22, 0.14, 1]}, gear, [
        {"type": "BoxCollider", "size": [0.5, 1.7, 0.4], "center": [0, 0.85, 0]},
        clip_player("Clapping", CHEER_CLIPS),
        {"type": "ChangeCivillionAnimations"},
    ])


def menu_priest():
    """The main menu's priest: walks in on "walking" and prays with "dua" (PriestMenuController)."""
    return figure("MenuPriest", PRIEST_COLORS, priest_gear(), [
        clip_player("walking", ["walking", "dua"]),
        {"type": "PriestMenuController", "speed": 0.8},
    ])


HEADER = "// Generated by tools/anim/make_civilian_models.py; edit that and run it again.\n"


def main():
    write_templates((("civilian_body", civilian_body()), ("civilian_male", civilian_male()),
                     ("civilian_female", civilian_female()), ("prisoner", prisoner()), ("priest", priest()),
                     ("spectator", spectator()), ("priest_menu", menu_priest())), HEADER)


if __name__ == "__main__":
    main()
