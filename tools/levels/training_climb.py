"""The training yard's climbing wall: a stone block with a pier at its west
end, ledges round an inside corner (the pier) and an outside corner (the
block's east end), a top ledge to pull up over, an overhang with no face
under it and a climbable wall face on the pier.

Every climbable is on layer 9 and placed as the hero's climbing code reads
it: its forward axis into the face, its origin on the gripped edge, its x scale
the edge's length (local x -0.5..0.5), its box behind and below the origin.
The block and the pier are plain scenery on the default layer. A "Climb"
trigger in front of it offers the climb button.
"""
from greybox import box

STONE = [0.58, 0.56, 0.52, 1]
LEDGE = [0.4, 0.3, 0.22, 1]
VINE = [0.3, 0.45, 0.25, 1]

ORIGIN = (-11.5, 0, -12)  # the middle of the block's south face, on the ground
BLOCK = (7.0, 4.5, 2.0)   # width along the face, height, depth
PIER = (1.0, 2.0)         # width and how far it stands out of the face, at the west end
LEDGE_Y = 2.7
DEPTH, THICK = 0.3, 0.15


SINK = 0.03  # the grip's collider stops this far below a top the hero may stand on; its underside stays


def edge(name, pos, length, yaw=0, depth=DEPTH, thick=THICK, color=LEDGE):
    """A climbable edge: origin on the edge, the box behind it (local +z) and below.
    Its collider sits a little under the edge: standing on layer 9 makes the hero
    balance, so after a pull-up his ground probe must find the top, not the grip."""
    o = {"name": name, "layer": 9, "position": list(pos), "scale": [length, 1, 1], "components": [
        # The look stands a little proud of the face and the top, clear of the block's own faces.
        {"type": "MeshRenderer", "primitive": 0, "size": [1, thick + 0.02, depth + 0.06],
         "center": [0, -thick / 2 + 0.01, depth / 2 - 0.03], "color": color},
        {"type": "BoxCollider", "size": [1, thick - SINK, depth], "center": [0, -(thick + SINK) / 2, depth / 2]}]}
    if yaw:
        o["rotation"] = [0, yaw, 0]
    return o


def climbing_wall():
    w, hgt, d = BLOCK
    pw, pd = PIER
    west, east = -w / 2, w / 2
    pier_x = west - pw / 2
    return {"name": "ClimbingWall", "position": list(ORIGIN), "children": [
        box("Block", (0, hgt / 2, d / 2), (w, hgt, d), STONE),
        box("Pier", (pier_x, hgt / 2, (d - pd) / 2), (pw, hgt, d + pd), STONE),
        # The face's ledge, from the pier (inside corner) to 0.1 short of the east end.
        edge("climbObject", ((west + east - 0.1) / 2, LEDGE_Y, 0), east - 0.1 - west),
        # Round the outside corner: a thin edge on the east side, flush with the front.
        edge("climbObject", (east, LEDGE_Y, 0.8), 1.6, yaw=-90, depth=0.1),
        # Round the inside corner: on the pier's east side.
        edge("climbObject", (west, LEDGE_Y, -0.8), 1.6, yaw=-90),
        # The top of the block over its east half: pull up onto it.
        edge("climbObjectTop", (1.95, hgt, 0), 2.9),
        # A slab standing out 1 m over the west half: nothing under it for the feet.
        edge("climbObjectOh", (-2.1, hgt, -1.0), 2.4, depth=1.0, thick=0.2),
        # The pier's front: a wall face climbed from the ground. Its grip starts
        # above the hero's reach standing there; the foot below only tells him
        # there is still wall under him on the way down.
        {"name": "climbWall", "layer": 9, "position": [pier_x, hgt, -pd], "scale": [pw, 1, 1], "components": [
            {"type": "MeshRenderer", "primitive": 0, "size": [0.9, hgt - 0.3, 0.02], "center": [0, -(hgt - 0.3) / 2, -0.01],
             "color": VINE},
            {"type": "BoxCollider", "size": [0.9, hgt - 2.6, 0.1], "center": [0, -(hgt - 2.6) / 2, 0]}]},
        {"name": "WallFoot", "layer": 9, "position": [pier_x, 0, -pd], "components": [
            {"type": "BoxCollider", "size": [0.9, 2.3, 0.1], "center": [0, 1.45, 0]}]},
        {"name": "Climb", "position": [-0.5, 1.5, -1.6], "components": [
            {"type": "BoxCollider", "size": [w + 3, 3, 3.2], "isTrigger": True}]},
    ]}
