"""The feet station of the training yard, east of the start and clear of the
climbing wall and the pool: a flight of stairs rising north and a slope
falling west, to stand on across the steps or the fall line and see the feet
find their ground."""
import math

from greybox import box

STONE = [0.62, 0.6, 0.56, 1]
DARK_STONE = [0.48, 0.46, 0.44, 1]
EARTH = [0.55, 0.45, 0.32, 1]

ORIGIN = (6, 0, -21)
RISE, TREAD, WIDTH, STEPS = 0.3, 0.45, 2.0, 5
# Steep enough that feet a hip's width apart stand more than 0.25 m apart in height.
SLOPE_DEG, SLOPE_SIZE, SLOPE_THICK = 35, 3.0, 0.2


def stairs():
    # Solid blocks from the ground up, so nothing shows under a tread.
    steps = [box("Step%d" % (i + 1), (0, RISE * (i + 1) / 2, TREAD * i), (WIDTH, RISE * (i + 1), TREAD),
                 STONE if i % 2 == 0 else DARK_STONE) for i in range(STEPS)]
    top = RISE * STEPS
    steps.append(box("Landing", (0, top / 2, TREAD * (STEPS - 0.5) + 0.75), (WIDTH, top, 1.5), STONE))
    return {"name": "Stairs", "position": [0, 0, 0], "children": steps}


def slope():
    a = math.radians(SLOPE_DEG)
    half = SLOPE_SIZE / 2
    # The top face meets the ground along its low (west) edge.
    y = half * math.sin(a) - SLOPE_THICK / 2 * math.cos(a)
    return box("Slope", (0, round(y, 3), 7), (SLOPE_SIZE, SLOPE_THICK, SLOPE_SIZE), EARTH,
               rotation=(0, 0, SLOPE_DEG))


def feet_station():
    return {"name": "FeetSteps", "position": list(ORIGIN), "children": [stairs(), slope()]}
