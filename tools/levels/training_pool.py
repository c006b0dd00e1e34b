"""The training yard's pool, east of the long wall: a raised stone basin the
hero walks up to from the south, a terrace at its rim, a bank down into the
shallow end (0.9 m: he wades) and a deep end (2.4 m: he floats and dives).
The yard's ground is one solid slab, so the basin stands on it rather than
being dug into it."""
import math

from greybox import box

STONE = [0.62, 0.6, 0.56, 1]
TILE = [0.52, 0.62, 0.64, 1]
MOSS = [0.5, 0.55, 0.45, 1]

X0, X1 = 10.0, 15.0   # the basin's inside, west to east
SURFACE = 2.4         # water level above the ground
RIM = 2.6             # top of the walls and the terrace
SHELF = 1.5           # floor of the shallow end
DEEP_Z = (0.0, 8.0)   # deep end: the ground is its floor
SHELF_Z = (-6.0, 0.0)
BANK_Z = (-11.0, -6.0)   # from the terrace down to the shelf
TERRACE_Z = (-13.0, -11.0)
RAMP_Z = (-23.0, -13.0)  # from the yard up to the terrace
WALL = 1.0


def slab(name, z_low, y_low, z_high, y_high, color, thick=0.4, x0=X0, x1=X1):
    """A sloping slab whose top runs from (z_low, y_low) to (z_high, y_high), x0 to x1 wide."""
    dz, dy = z_high - z_low, y_high - y_low
    angle = math.atan2(dy, abs(dz))
    length = math.hypot(dz, dy)
    # Its centre sits half a thickness below the middle of the top face.
    nz, ny = -math.sin(angle) * math.copysign(1, dz), math.cos(angle)
    mz, my = (z_low + z_high) / 2, (y_low + y_high) / 2
    pitch = -math.degrees(angle) * math.copysign(1, dz)
    centre = ((x0 + x1) / 2, my - ny * thick / 2, mz - nz * thick / 2)
    return box(name, [round(c, 3) for c in centre], (x1 - x0, thick, round(abs(length) + 0.2, 3)), color,
               rotation=(round(pitch, 2), 0, 0))


def under_slab(name, z_low, y_low, z_high, y_high, floor_y, color, thick=0.4, x0=X0, x1=X1, n=6):
    """Solid steps under a sloping slab down to floor_y, so nobody walks or swims
    in under it; each leaves a pocket too low for the hero."""
    parts = []
    for i in range(1, n):
        f = i / n
        top = y_low + (y_high - y_low) * f - thick
        if top <= floor_y:
            continue
        z = z_low + (z_high - z_low) * f
        z0, z1 = min(z, z_high), max(z, z_high)
        parts.append(box("%s%d" % (name, i), [round(v, 3) for v in ((x0 + x1) / 2, (floor_y + top) / 2, (z0 + z1) / 2)],
                         [round(v, 3) for v in (x1 - x0, top - floor_y, z1 - z0)], color))
    return parts


def block(name, z0, z1, y0, y1, color, x0=X0, x1=X1):
    return box(name, ((x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2), (x1 - x0, y1 - y0, z1 - z0), color)


def water_volume(x, surface, z, width, depth, length):
    """The water template sized: centred on (x, z), its top the surface, `depth` down."""
    return {"template": "templates/gameplay/water.json", "name": "WaterTrigger",
            "position": [x, surface, z],
            "overrides": {
                "#BoxCollider": {"size": [width, depth, length], "center": [0, -depth / 2, 0]},
                "Surface#MeshRenderer": {"size": [width, 0, length]},
                "Body#MeshRenderer": {"size": [width, depth, length], "center": [0, -depth / 2, 0]}}}


def water():
    # The volume runs from where the bank meets the surface to the north wall.
    bank_slope = (RIM - SHELF) / (BANK_Z[1] - BANK_Z[0])
    south = BANK_Z[1] - (SURFACE - SHELF) / bank_slope
    north = DEEP_Z[1]
    return water_volume((X0 + X1) / 2, SURFACE, round((south + north) / 2, 3), X1 - X0, SURFACE,
                        round(north - south, 3))


def pool():
    south, north = TERRACE_Z[0], DEEP_Z[1]
    parts = [
        block("WallWest", south, north + WALL, 0, RIM, STONE, X0 - WALL, X0),
        block("WallEast", south, north + WALL, 0, RIM, STONE, X1, X1 + WALL),
        block("WallNorth", north, north + WALL, 0, RIM, STONE, X0 - WALL, X1 + WALL),
        block("Terrace", TERRACE_Z[0], TERRACE_Z[1], 0, RIM, STONE),
        block("UnderBank", BANK_Z[0], BANK_Z[1], 0, SHELF, STONE),
        block("Shelf", SHELF_Z[0], SHELF_Z[1], 0, SHELF, TILE),
        block("DeepFloor", DEEP_Z[0], DEEP_Z[1], 0, 0.02, TILE),
        slab("Bank", BANK_Z[1], SHELF, BANK_Z[0], RIM, MOSS),
        slab("Steps", RAMP_Z[0], 0.0, RAMP_Z[1], RIM, STONE),
        *under_slab("UnderSteps", RAMP_Z[0], 0.0, RAMP_Z[1], RIM, 0.0, STONE),
        water(),
    ]
    return {"name": "Pool", "children": parts}
