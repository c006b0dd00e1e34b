"""The hero's base controller: states, tags and transitions.

The hero code drives it only through parameters and reads back state names,
tags and normalised times, so those names are fixed; the rest is ours.
Every way back to locomotion goes through `home`, which returns to the armed
move tree while a weapon is drawn.
"""

PARAMETERS = {
    "AxisX": "float", "AxisY": "float", "MouseX": "float", "WaterLevel": "float",
    # Starts grounded, so a hero placed on the floor does not begin in the air.
    "Grounded": {"type": "bool", "default": True},
    "Jump": "bool", "CanLand": "bool", "Walking": "bool", "Balancing": "bool",
    "WallLow": "bool", "WallHigh": "bool", "WallRunL": "bool", "WallRunR": "bool", "WallRunUp": "bool",
    "Attack1": "bool", "Attack2": "bool", "Sword": "bool", "Bow": "bool", "Rifle": "bool", "Pistol": "bool",
    "Throw": "bool", "StandUp": "bool", "RandomM": "int", "gotHit": "trigger", "defendTig": "trigger",
    "defend": "bool", "isDied01": "bool", "isDied02": "bool", "isRealive": "bool",
    # Set by the climbing code, which may still run on this controller before it swaps.
    "Climb": "bool", "ClimbShort": "bool", "ClimbDown": "bool", "ClimbDownShort": "bool", "CornerL": "bool",
    "CornerR": "bool", "HangL": "bool", "HangR": "bool", "Overhang": "bool", "Top": "bool", "WallClimb": "bool",
}

LOCO = "anim/locomotion/"
RUN_TREE = [("idle", [0, 0]), ("walking", [0, 0.35]), ("run", [0, 1]), ("walk_back", [0, -0.35]),
            ("run_back", [0, -1]), ("walk_left", [-0.35, 0]), ("run_left", [-1, 0]), ("walk_right", [0.35, 0]),
            ("run_right", [1, 0])]
WALK_TREE = [("idle", [0, 0]), ("walking", [0, 1]), ("walk_back", [0, -1]), ("walk_left", [-1, 0]),
             ("walk_right", [1, 0])]


def hero(name):
    return "anim/hero/" + name + ".clip.json"


def tree(motions, prefix):
    """A 2D move tree; prefix "" is the unarmed cycles, "sword_" or "bow_" their armed copies."""
    clip = (lambda n: LOCO + n + ".clip.json") if not prefix else (lambda n: hero(prefix + n))
    return {"x": "AxisX", "y": "AxisY", "motions": [{"clip": clip(n), "at": at} for n, at in motions]}


def carried(clip):
    """An airborne move blended by the stick: still, or carried the way he pushes."""
    at = {"": [0, 0], "_run": [0, 1], "_back": [0, -1], "_left": [-1, 0], "_right": [1, 0]}
    return {"x": "AxisX", "y": "AxisY", "motions": [{"clip": hero(clip + s), "at": a} for s, a in at.items()]}


def state(name, tag=None, clip=None, **extra):
    s = {"name": name}
    if tag:
        s["tag"] = tag
    if clip:
        s["clip"] = hero(clip)
    s.update(extra)
    return s


TREE_R, TREE_W = "WalkTree.TreeR", "WalkTree.TreeW"
UNARMED = [TREE_R, TREE_W]
SWORD_MOVE = ["SwordMove.Run", "SwordMove.Walk"]
BOW_MOVE = ["BowMove.Run", "BowMove.Walk"]
MOVE = UNARMED + SWORD_MOVE + BOW_MOVE
AIR = ["Air.InAir", "Air.Fall"]
WALL_RUNS = ["WallRun.RunL", "WallRun.RunR", "WallRun.RunUp"]
PUNCHES = ["PunchCombo.Punch1", "PunchCombo.Punch2"]
KICKS = ["KickCombo.Kick1", "KickCombo.Kick2"]
SLASHES = ["SwordCombo_L.slash1", "SwordCombo_L.slash2", "SwordCombo_L.slash2.5",
           "SwordCombo_R.slash3", "SwordCombo_R.slash4", "SwordCombo_R.slash5"]
# Moves that end on their feet: a jump may cut into them.
ON_FOOT = MOVE + ["Balance", "Air.Land", "Throw"] + PUNCHES + KICKS + SLASHES
LOW_WALL = ["WallLow.Vault0", "WallLow.Vault1", "WallLow.Vault2"]
HIGH_WALL = ["WallHigh.Scramble0", "WallHigh.Scramble1", "WallHigh.Scramble2"]

STATES = [
    {"name": TREE_R, "tag": "MoveTree", "blend2d": tree(RUN_TREE, "")},
    {"name": TREE_W, "tag": "MoveTree", "blend2d": tree(WALK_TREE, "")},
    # Armed: the run tree keeps "MoveTree" (foot placement), the walk tree is
    # the "WalkTree" the walk toggle tests.
    {"name": "SwordMove.Run", "tag": "MoveTree", "blend2d": tree(RUN_TREE, "sword_")},
    {"name": "SwordMove.Walk", "tag": "WalkTree", "blend2d": tree(WALK_TREE, "sword_")},
    {"name": "BowMove.Run", "tag": "MoveTree", "blend2d": tree(RUN_TREE, "bow_")},
    {"name": "BowMove.Walk", "tag": "WalkTree", "blend2d": tree(WALK_TREE, "bow_")},
    {"name": "Balance", "tag": "Balance", "blend1d": {"parameter": "AxisY", "motions": [
        {"clip": hero("balance_idle"), "at": 0}, {"clip": hero("balance_walk"), "at": 0.5}]}},
    {"name": "Air.Jump", "tag": "Jump", "blend2d": carried("jump")},
    {"name": "Air.InAir", "tag": "InAir", "blend2d": carried("in_air")},
    state("Air.Fall", "Fall", "fall"),
    {"name": "Air.Land", "tag": "Land", "blend2d": carried("land")},
    state("LedgeJump", "LedgeJump", "ledge_jump"),
    # Wall moves count as jumps: the code clears "Jump" in them and starts no other.
    state("WallLow.Vault0", "Jump", "vault_hands"),
    state("WallLow.Vault1", "Jump", "vault_step"),
    state("WallLow.Vault2", "Jump", "vault_dive"),
    state("WallHigh.Scramble0", "Jump", "scramble"),
    state("WallHigh.Scramble1", "Jump", "scramble_mirror"),
    state("WallHigh.Scramble2", "Jump", "scramble_kick"),
    state("WallRun.RunL", "WallRun", "wallrun_left"),
    state("WallRun.RunR", "WallRun", "wallrun_right"),
    state("WallRun.RunUp", "WallRun", "wallrun_up"),
    state("StandUp.FromBack", "StandUp", "standup_back"),
    state("StandUp.FromFront", "StandUp", "standup_front"),
    state("PunchCombo.Punch1", "Attack1", "punch1"),
    state("PunchCombo.Punch2", "Attack1", "punch2"),
    state("KickCombo.Kick1", "Attack2", "kick1"),
    state("KickCombo.Kick2", "Attack2", "kick2"),
    state("Throw", "Action", "throw"),
    state("SwordDraw", "Draw", "sword_draw"),
    state("SwordHolster", "Holster", "sword_holster"),
    state("BowDraw", "Draw", "bow_draw"),
    state("BowHolster", "Holster", "bow_holster"),
    state("SwordCombo_L.slash1", "Attack1", "slash1"),
    state("SwordCombo_L.slash2", "Attack1", "slash2"),
    state("SwordCombo_L.slash2.5", "Attack1", "slash2.5"),
    state("SwordCombo_R.slash3", "Attack2", "slash3"),
    state("SwordCombo_R.slash4", "Attack2", "slash4"),
    state("SwordCombo_R.slash5", "Attack2", "slash5"),
    state("BowShot.Draw", "Shoot", "bow_aim"),
    state("BowShot.Hold", "Shoot", "bow_hold"),
    state("BowShot.Release", "Shoot", "bow_release"),
    state("Hit", "GotHit", "gothit"),
    state("Defend", "Defend", "defend"),
    state("Died.Died01", "Died", "death1"),
    state("Died.Died02", "Died", "death2"),
]
DIED = ["Died.Died01", "Died.Died02"]
# Where a blow or a death can reach him: everywhere but the hit reaction and the deaths themselves.
ALIVE = [s["name"] for s in STATES if s["name"] not in DIED + ["Hit"]]


def go(frm, to, conditions=None, exit_time=None, duration=0.2, **extra):
    t = {"from": frm, "to": to}
    if conditions:
        t["conditions"] = conditions
    if exit_time is not None:
        t["exitTime"] = exit_time
    t["duration"] = duration
    t.update(extra)
    return t


def home(frm, conditions=None, exit_time=None, duration=0.2):
    """Back to the move tree of the weapon in hand."""
    c = conditions or []
    return [go(frm, "SwordMove", c + ["Sword"], exit_time, duration),
            go(frm, "BowMove", c + ["Bow"], exit_time, duration),
            go(frm, "exit", conditions, exit_time, duration)]


def sword_home(frm, conditions=None, exit_time=None, duration=0.2):
    """Sword moves end in the sword's move tree, which puts the sword away if it was sheathed meanwhile."""
    return [go(frm, "SwordMove", conditions, exit_time, duration)]


def combo(states, button, exit_time, last_exit, back=home):
    """Each blow goes on to the next while the button's bool stays set, else back."""
    out = []
    for a, b in zip(states, states[1:]):
        out += [go(a, b, [button], exit_time, 0.1)] + back(a, ["!" + button], exit_time)
    return out + back(states[-1], None, last_exit)


def variants(frm, wall, targets):
    return [go(frm, t, [wall, "Jump", "RandomM == %d" % i], duration=0.1) for i, t in enumerate(targets)]


def deaths(frm, exit_time=None):
    """Down with the variant the hero code picked; a killing blow's trigger goes with it."""
    out = []
    for i, died in enumerate(DIED, 1):
        flag = "isDied%02d" % i
        out += [go(frm, died, [flag, "!isRealive", "gotHit"], exit_time, 0.15),
                go(frm, died, [flag, "!isRealive"], exit_time, 0.15)]
    return out


# A blow fires "gotHit" after clearing both death bools, and a killing one sets
# one again at once; so the quick any-state reaction takes living hits only, a
# killing blow plays the reaction (from a state's own list) and then the death,
# and blows on the dead are swallowed where he lies.
DAMAGE = (
    [go("any", "Hit", ["gotHit", "!isDied01", "!isDied02"], duration=0.1, canInterrupt=True),
     go("any", "Defend", ["defendTig", "!isDied01", "!isDied02"], duration=0.1, canInterrupt=True)]
    + [go(ALIVE, "Hit", ["gotHit"], duration=0.1)] + deaths(ALIVE) + deaths("Hit", 0.8)
    + home("Hit", None, 0.9) + home("Defend", None, 0.9)
    + [go(d, d, [trigger], 1.0, 0, offset=1) for d in DIED for trigger in ("gotHit", "defendTig")]
    + [t for d in DIED for t in home(d, ["isRealive"], None, 0.3)]
)

TRANSITIONS = (
    # Standing up after the ragdoll wins over everything.
    [go("any", "StandUp.FromBack", ["StandUp", "RandomM == 0"], duration=0.25, canInterrupt=True),
     go("any", "StandUp.FromFront", ["StandUp", "RandomM == 1"], duration=0.25, canInterrupt=True)]
    + DAMAGE
    # Drawing a weapon, and the unarmed blows and throw.
    + [go(UNARMED + ["Balance"], "SwordDraw", ["Sword"], duration=0.1),
       go(UNARMED + ["Balance"], "BowDraw", ["Bow"], duration=0.1)]
    + variants(MOVE, "WallHigh", HIGH_WALL) + variants(MOVE, "WallLow", LOW_WALL)
    + [go(ON_FOOT, "Air.Jump", ["Jump", "!WallLow", "!WallHigh"], duration=0.1),
       go(AIR + WALL_RUNS + ["LedgeJump"], "Air.Jump", ["Jump"], duration=0.1)]
    + [go(UNARMED + ["Balance"], "PunchCombo.Punch1", ["Attack1"], duration=0.08),
       go(UNARMED + ["Balance"], "KickCombo.Kick1", ["Attack2"], duration=0.08),
       go(UNARMED + ["Balance", "Air.Jump", "Air.InAir"], "Throw", ["Throw"], duration=0.1)]
    # Wall runs from the air; one run hands over to another, and ends when its bool clears.
    + [go(["Air.Jump"] + AIR + WALL_RUNS[1:], "WallRun.RunL", ["WallRunL"], duration=0.15),
       go(["Air.Jump"] + AIR + ["WallRun.RunUp"], "WallRun.RunR", ["WallRunR", "!WallRunL"], duration=0.15),
       go(["Air.Jump"] + AIR, "WallRun.RunUp", ["WallRunUp", "!WallRunL", "!WallRunR"], duration=0.15)]
    + [go("WallRun.RunL", "Air.InAir", ["!WallRunL"]), go("WallRun.RunR", "Air.InAir", ["!WallRunR"]),
       go("WallRun.RunUp", "Air.InAir", ["!WallRunUp"])]
    # Leaving the ground without a jump.
    + [go(MOVE + ["Balance"], "Air.InAir", ["!Grounded"], duration=0.25)]
    # Locomotion: walk toggle, balance, armed trees.
    + [go(TREE_R, TREE_W, ["Walking"], duration=0.25), go(TREE_W, TREE_R, ["!Walking"], duration=0.25),
       go(UNARMED, "Balance", ["Balancing"], duration=0.3), go("Balance", "exit", ["!Balancing"], duration=0.3)]
    + [go(m, "SwordHolster", ["!Sword"], duration=0.1) for m in SWORD_MOVE]
    + [go(m, "BowHolster", ["!Bow"], duration=0.1) for m in BOW_MOVE]
    + [go(SWORD_MOVE, "SwordCombo_L.slash1", ["Attack1"], duration=0.08),
       go(SWORD_MOVE, "SwordCombo_R.slash3", ["Attack2"], duration=0.08),
       go(BOW_MOVE, "BowShot.Draw", ["Attack1"], duration=0.1)]
    + [go("SwordMove.Run", "SwordMove.Walk", ["Walking"], duration=0.25),
       go("SwordMove.Walk", "SwordMove.Run", ["!Walking"], duration=0.25),
       go("BowMove.Run", "BowMove.Walk", ["Walking"], duration=0.25),
       go("BowMove.Walk", "BowMove.Run", ["!Walking"], duration=0.25)]
    + [go("SwordDraw", "SwordMove", None, 0.9), go("BowDraw", "BowMove", None, 0.9),
       go(["SwordHolster", "BowHolster"], "exit", None, 0.9)]
    # Combos.
    + combo(PUNCHES, "Attack1", 0.8, 0.85) + combo(KICKS, "Attack2", 0.8, 0.85)
    + combo(SLASHES[:3], "Attack1", 0.7, 0.85, sword_home) + combo(SLASHES[3:], "Attack2", 0.7, 0.85, sword_home)
    # The bow: draw, hold while the button is, let go.
    + [go("BowShot.Draw", "BowShot.Hold", ["Attack1"], 1.0, 0.1),
       go("BowShot.Draw", "BowShot.Release", ["!Attack1"], 1.0, 0.05),
       go("BowShot.Hold", "BowShot.Release", ["!Attack1"], duration=0.05),
       go("BowShot.Release", "BowMove", None, 0.9)]
    # In the air: jump into the air loop, fall after a long drop, land.
    + [go("Air.Jump", "Air.InAir", ["!Grounded"], 0.95)] + home("Air.Jump", ["Grounded"], 0.95)
    + [go(["Air.InAir", "Air.Fall"], "Air.Land", ["Grounded", "CanLand"], duration=0.1)]
    + home(["Air.InAir", "Air.Fall"], ["Grounded", "!CanLand"], None, 0.15)
    + [go("Air.InAir", "Air.Fall", None, 1.6, 0.3), go("LedgeJump", "Air.InAir", None, 0.95)]
    + home("Air.Land", None, 0.7) + home("Throw", None, 0.85)
    + home(LOW_WALL + HIGH_WALL, None, 0.9) + home(["StandUp.FromBack", "StandUp.FromFront"], None, 0.9, 0.25)
)

CONTROLLER = {
    "parameters": PARAMETERS,
    "layers": [
        {"name": "Base", "entry": "WalkTree", "states": STATES, "transitions": TRANSITIONS},
        {"name": "IdleFeet", "weight": 0, "ikPass": True,
         "states": [{"name": "Feet", "clip": LOCO + "idle_feet.clip.json"}]},
        {"name": "Look", "weight": 1, "ikPass": True, "states": [{"name": "Look"}]},
    ],
}
