// Draws the UI's flat icons (white on transparent, so a tint colours them)
// into one atlas: assets/ui/icons.png and assets/ui/icons.json (name -> x, y,
// w, h in pixels). Shapes are unions of discs, rings, capsules and polygons,
// minus cut-outs, in a unit cell with y down, 4x4 supersampled.
//   kage_icons <assets/ui folder>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

struct P {
  float x, y;
};
P operator+(P a, P b) { return {a.x + b.x, a.y + b.y}; }
P operator-(P a, P b) { return {a.x - b.x, a.y - b.y}; }
P operator*(P a, float s) { return {a.x * s, a.y * s}; }
float Dot(P a, P b) { return a.x * b.x + a.y * b.y; }
float Len(P a) { return std::sqrt(Dot(a, a)); }

constexpr float kPi = 3.14159265f;

using Test = std::function<bool(P)>;

// A point is inside when at least one add test accepts it and no cut test does. Cuts act on the
// whole union whatever the order of the lists, so a part cannot be laid back over a cut-out within
// the same shape. With no add tests the shape is empty.
struct Shape {
  std::vector<Test> add;
  std::vector<Test> cut;

  bool Inside(P p) const {
    bool in = false;
    for (const auto& t : add)
      if (t(p)) {
        in = true;
        break;
      }
    if (!in) return false;
    for (const auto& t : cut)
      if (t(p)) return false;
    return true;
  }
};

Test Disc(P c, float r) {
  return [=](P p) { return Len(p - c) <= r; };
}
Test Ring(P c, float r, float w) {
  return [=](P p) { return std::abs(Len(p - c) - r) <= w * 0.5f; };
}
// Here r is half the thickness, unlike the full width w of Ring and Arc. The point is projected
// onto the line and t is clamped to the segment, which gives the round ends. The 1e-9 floor avoids
// dividing by zero when a equals b, and the result is then a disc.
Test Seg(P a, P b, float r) {
  return [=](P p) {
    const P ab = b - a;
    const float t = std::clamp(Dot(p - a, ab) / std::max(Dot(ab, ab), 1e-9f), 0.0f, 1.0f);
    return Len(p - (a + ab * t)) <= r;
  };
}
// Measures the distance to a box shrunk by round and accepts points up to round away from it, so
// the outer edges stay at lo and hi while the corners curve. For a box from 0 to 1 with round 0.2,
// the middle of the left side is at distance 0.2 and just counts, but the corner is at 0.28 and is
// left out. To inset an outline evenly, reduce round by the same amount as the edges move, as
// "frame" does with 0.065 (0.18 to 0.115).
Test Box(P lo, P hi, float round = 0.0f) {
  return [=](P p) {
    const P c = (lo + hi) * 0.5f, h = (hi - lo) * 0.5f;
    const float qx = std::abs(p.x - c.x) - (h.x - round), qy = std::abs(p.y - c.y) - (h.y - round);
    const float outside = Len({std::max(qx, 0.0f), std::max(qy, 0.0f)});
    return outside + std::min(std::max(qx, qy), 0.0f) <= round;
  };
}
// Even-odd test: a ray goes from p towards larger x, and each edge it crosses flips the answer.
// The winding direction of the points therefore doesn't matter, but an area that the outline
// covers twice counts as outside.
Test Poly(std::vector<P> pts) {
  return [pts = std::move(pts)](P p) {
    bool in = false;
    for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
      const P a = pts[i], b = pts[j];
      // The one-sided comparison counts a vertex shared by two edges only once. It also rejects
      // horizontal edges before the division, so b.y - a.y is never zero there.
      if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
  };
}
// An arc of a circle as a thick stroke, angles in degrees (0 = right, 90 = down).
Test Arc(P c, float r, float w, float from, float to) {
  return [=](P p) {
    const P d = p - c;
    if (std::abs(Len(d) - r) > w * 0.5f) {
      // Round caps.
      const P a{c.x + r * std::cos(from * kPi / 180), c.y + r * std::sin(from * kPi / 180)};
      const P b{c.x + r * std::cos(to * kPi / 180), c.y + r * std::sin(to * kPi / 180)};
      return Len(p - a) <= w * 0.5f || Len(p - b) <= w * 0.5f;
    }
    // atan2 gives -180 to 180, so angles below from are raised by full turns to let a range cross
    // the 180 mark. For the range -30 to 250, a point at -170 becomes 190 and is in, while one at
    // -100 becomes 260 and is out. Angles are never lowered, so from must not be less than -180.
    float ang = std::atan2(d.y, d.x) * 180 / kPi;
    while (ang < from) ang += 360;
    return ang <= to;
  };
}
// Alternates outer and inner radii at even angles, giving points * 2 vertices. With turn 0 the
// first tip points straight up, since y runs down and a quarter turn is subtracted; with four
// points, a turn of 45 puts the tips on the diagonals.
std::vector<P> Star(P c, int points, float outer, float inner, float turn) {
  std::vector<P> out;
  for (int k = 0; k < points * 2; ++k) {
    const float r = k % 2 ? inner : outer;
    const float a = (turn + 180.0f * k / points) * kPi / 180 - kPi / 2;
    out.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
  }
  return out;
}

struct Icon {
  std::string name;
  Shape shape;
};

// The position in this list decides the cell in the atlas, while the JSON is keyed by name, so
// reordering moves the pictures but keeps the keys. Names are written into the JSON unescaped and
// must contain no quotes or backslashes.
std::vector<Icon> Icons() {
  std::vector<Icon> v;
  auto add = [&](std::string name, std::vector<Test> a, std::vector<Test> c = {}) {
    v.push_back({std::move(name), {std::move(a), std::move(c)}});
  };
  add("sword", {Poly({{0.86f, 0.14f}, {0.80f, 0.30f}, {0.40f, 0.70f}, {0.30f, 0.60f}, {0.70f, 0.20f}}),
                Seg({0.24f, 0.54f}, {0.46f, 0.76f}, 0.045f), Seg({0.16f, 0.84f}, {0.34f, 0.66f}, 0.045f),
                Disc({0.14f, 0.86f}, 0.06f)});
  // The string meets the tips of the arc: 0.18 + 0.52 * cos(62°) is about 0.42, and 0.50 ± 0.52 *
  // sin(62°) gives about 0.04 and 0.96. Changing the arc means moving the string too.
  add("bow", {Arc({0.18f, 0.50f}, 0.52f, 0.06f, -62, 62), Seg({0.42f, 0.04f}, {0.42f, 0.96f}, 0.015f),
              Seg({0.12f, 0.50f}, {0.80f, 0.50f}, 0.025f), Poly({{0.92f, 0.50f}, {0.76f, 0.42f}, {0.76f, 0.58f}}),
              Poly({{0.12f, 0.50f}, {0.04f, 0.42f}, {0.10f, 0.42f}, {0.18f, 0.50f}, {0.10f, 0.58f}, {0.04f, 0.58f}})});
  add("shuriken", {Poly(Star({0.5f, 0.5f}, 4, 0.46f, 0.13f, 45))}, {Disc({0.5f, 0.5f}, 0.07f)});
  // The finger boxes touch or overlap, so without the thin cuts between them they would merge into
  // one block.
  add("fist",
      {Box({0.20f, 0.26f}, {0.36f, 0.54f}, 0.07f), Box({0.35f, 0.20f}, {0.51f, 0.54f}, 0.07f),
       Box({0.50f, 0.22f}, {0.66f, 0.54f}, 0.07f), Box({0.65f, 0.28f}, {0.81f, 0.56f}, 0.07f),
       Box({0.22f, 0.46f}, {0.81f, 0.88f}, 0.10f)},
      {Seg({0.355f, 0.30f}, {0.355f, 0.48f}, 0.012f), Seg({0.505f, 0.26f}, {0.505f, 0.48f}, 0.012f),
       Seg({0.655f, 0.30f}, {0.655f, 0.48f}, 0.012f), Seg({0.26f, 0.62f}, {0.58f, 0.62f}, 0.014f),
       Seg({0.58f, 0.62f}, {0.66f, 0.74f}, 0.014f)});
  add("foot", {Disc({0.52f, 0.50f}, 0.17f), Disc({0.47f, 0.76f}, 0.13f), Seg({0.52f, 0.50f}, {0.47f, 0.76f}, 0.13f),
               Disc({0.33f, 0.24f}, 0.075f), Disc({0.46f, 0.17f}, 0.065f), Disc({0.58f, 0.16f}, 0.058f),
               Disc({0.68f, 0.20f}, 0.052f), Disc({0.76f, 0.27f}, 0.047f)});
  add("jump", {Poly({{0.5f, 0.08f},
                     {0.85f, 0.45f},
                     {0.62f, 0.45f},
                     {0.62f, 0.72f},
                     {0.38f, 0.72f},
                     {0.38f, 0.45f},
                     {0.15f, 0.45f}}),
               Seg({0.15f, 0.88f}, {0.85f, 0.88f}, 0.04f)});
  add("climb", {Seg({0.28f, 0.06f}, {0.28f, 0.94f}, 0.05f), Seg({0.72f, 0.06f}, {0.72f, 0.94f}, 0.05f),
                Seg({0.28f, 0.22f}, {0.72f, 0.22f}, 0.04f), Seg({0.28f, 0.42f}, {0.72f, 0.42f}, 0.04f),
                Seg({0.28f, 0.62f}, {0.72f, 0.62f}, 0.04f), Seg({0.28f, 0.82f}, {0.72f, 0.82f}, 0.04f)});
  // The first two cuts form a cross centred on (0.50, 0.56), with arms of equal length and
  // thickness; the third opens the handle.
  add("health", {Box({0.10f, 0.22f}, {0.90f, 0.88f}, 0.10f), Box({0.36f, 0.10f}, {0.64f, 0.30f}, 0.05f)},
      {Box({0.43f, 0.34f}, {0.57f, 0.78f}), Box({0.28f, 0.49f}, {0.72f, 0.63f}), Box({0.42f, 0.16f}, {0.58f, 0.22f})});
  add("pause", {Box({0.22f, 0.15f}, {0.42f, 0.85f}, 0.05f), Box({0.58f, 0.15f}, {0.78f, 0.85f}, 0.05f)});
  // Both map icons share this outline, and their fold cuts sit at x = 0.36 and 0.64, where its top
  // and bottom edges change direction.
  const std::vector<P> map = {{0.06f, 0.20f}, {0.36f, 0.10f}, {0.64f, 0.20f}, {0.94f, 0.10f},
                              {0.94f, 0.80f}, {0.64f, 0.90f}, {0.36f, 0.80f}, {0.06f, 0.90f}};
  add("map", {Poly(map)}, {Seg({0.36f, 0.14f}, {0.36f, 0.82f}, 0.018f), Seg({0.64f, 0.22f}, {0.64f, 0.88f}, 0.018f)});
  // The last cut runs parallel to the added stroke, shifted up and to the right, and clears a gap
  // beside it. Without the gap the stroke would vanish into the map, as both are the same white.
  add("map_off", {Poly(map), Seg({0.10f, 0.06f}, {0.90f, 0.94f}, 0.05f)},
      {Seg({0.36f, 0.14f}, {0.36f, 0.82f}, 0.018f), Seg({0.64f, 0.22f}, {0.64f, 0.88f}, 0.018f),
       Seg({0.16f, 0.02f}, {0.96f, 0.90f}, 0.03f)});
  add("star", {Poly(Star({0.5f, 0.54f}, 5, 0.46f, 0.19f, 0))});
  // The legs continue the half circle: they stand at 0.5 ± 0.20, its radius, and their half
  // thickness of 0.04 matches its width of 0.08.
  add("lock",
      {Arc({0.5f, 0.40f}, 0.20f, 0.08f, 180, 360), Seg({0.30f, 0.40f}, {0.30f, 0.48f}, 0.04f),
       Seg({0.70f, 0.40f}, {0.70f, 0.48f}, 0.04f), Box({0.18f, 0.46f}, {0.82f, 0.92f}, 0.07f)},
      {Disc({0.5f, 0.63f}, 0.07f), Poly({{0.46f, 0.64f}, {0.54f, 0.64f}, {0.57f, 0.80f}, {0.43f, 0.80f}})});
  add("arrow", {Poly({{0.5f, 0.06f}, {0.88f, 0.90f}, {0.5f, 0.68f}, {0.12f, 0.90f}})});
  add("dot", {Disc({0.5f, 0.5f}, 0.46f)});
  add("ring", {Ring({0.5f, 0.5f}, 0.44f, 0.06f)});
  add("knob", {Disc({0.5f, 0.5f}, 0.42f)}, {Ring({0.5f, 0.5f}, 0.30f, 0.03f)});
  add("play", {Poly({{0.26f, 0.12f}, {0.86f, 0.50f}, {0.26f, 0.88f}})});
  add("close", {Seg({0.18f, 0.18f}, {0.82f, 0.82f}, 0.08f), Seg({0.82f, 0.18f}, {0.18f, 0.82f}, 0.08f)});
  add("home",
      {Poly({{0.5f, 0.08f},
             {0.94f, 0.48f},
             {0.82f, 0.48f},
             {0.82f, 0.90f},
             {0.18f, 0.90f},
             {0.18f, 0.48f},
             {0.06f, 0.48f}})},
      {Box({0.42f, 0.62f}, {0.58f, 0.90f})});
  add("restart", {Arc({0.5f, 0.52f}, 0.32f, 0.09f, -30, 250), Poly({{0.70f, 0.06f}, {0.92f, 0.34f}, {0.58f, 0.38f}})});
  // Cutting a disc of the same radius, shifted 0.12 left and down, leaves a crescent on the upper
  // right that tapers to points.
  add("slash", {Disc({0.40f, 0.60f}, 0.42f)}, {Disc({0.28f, 0.72f}, 0.42f)});
  // The second sword attack: the backhand cut, a mirrored crescent.
  add("slash2", {Disc({0.60f, 0.60f}, 0.42f)}, {Disc({0.72f, 0.72f}, 0.42f)});
  add("arrowshot", {Seg({0.14f, 0.86f}, {0.76f, 0.24f}, 0.03f), Poly({{0.90f, 0.10f}, {0.66f, 0.20f}, {0.80f, 0.34f}}),
                    Poly({{0.14f, 0.86f}, {0.08f, 0.70f}, {0.20f, 0.70f}, {0.30f, 0.70f}}),
                    Poly({{0.14f, 0.86f}, {0.30f, 0.92f}, {0.30f, 0.80f}, {0.30f, 0.70f}})});
  add("camera", {Box({0.06f, 0.28f}, {0.94f, 0.82f}, 0.08f), Box({0.34f, 0.18f}, {0.66f, 0.32f}, 0.04f)},
      {Ring({0.5f, 0.55f}, 0.16f, 0.06f)});
  // The plate nine-slices: its corners lie within 14 pixels of the cell's edges.
  add("rounded", {Box({0.02f, 0.02f}, {0.98f, 0.98f}, 0.18f)});
  // Every sample point lies strictly inside the cell, so this one comes out fully opaque right up
  // to its edges.
  add("square", {Box({0.0f, 0.0f}, {1.0f, 1.0f})});
  // An outline on the plate's edge (the focus frame).
  add("frame", {Box({0.02f, 0.02f}, {0.98f, 0.98f}, 0.18f)}, {Box({0.085f, 0.085f}, {0.915f, 0.915f}, 0.115f)});
  // A blade glint in three beats, each wider than the last: the level buttons' pulse.
  add("glint1", {Poly(Star({0.5f, 0.5f}, 4, 0.30f, 0.06f, 0))});
  add("glint2", {Poly(Star({0.5f, 0.5f}, 4, 0.40f, 0.07f, 0)), Poly(Star({0.5f, 0.5f}, 4, 0.16f, 0.05f, 45))});
  add("glint3", {Poly(Star({0.5f, 0.5f}, 4, 0.48f, 0.08f, 0)), Poly(Star({0.5f, 0.5f}, 4, 0.28f, 0.06f, 45)),
                 Disc({0.5f, 0.5f}, 0.09f)});
  return v;
}

}  // namespace

// Samples every icon into one RGBA image, building the JSON text alongside, then writes the PNG
// and after it the JSON. If the PNG cannot be written, the program exits with 1 before touching
// the JSON. The output folder must already exist, as nothing here creates it.
int main(int argc, char** argv) {
  const std::string dir = argc > 1 ? argv[1] : "assets/ui";
  // Padding surrounds each cell on all sides, so neighbouring icons are 4 pixels apart and the
  // grid step is 68.
  constexpr int kCell = 64, kPad = 2, kColumns = 8, kSamples = 4;
  const auto icons = Icons();
  // Rounds up so that a partly filled last row still gets its space: 31 icons need (31 + 7) / 8 =
  // 4 rows.
  const int rows = static_cast<int>((icons.size() + kColumns - 1) / kColumns);
  const int width = kColumns * (kCell + 2 * kPad), height = rows * (kCell + 2 * kPad);
  std::vector<unsigned char> rgba(static_cast<size_t>(width) * height * 4, 0);
  std::string json =
      "{\n  \"size\": [" + std::to_string(width) + ", " + std::to_string(height) + "],\n  \"icons\": {\n";
  for (size_t k = 0; k < icons.size(); ++k) {
    // The corner of the drawn cell, past its padding. Icon 9 falls in column 1, row 1, and starts
    // at 68 + 2 = 70 both ways.
    const int x0 = static_cast<int>(k % kColumns) * (kCell + 2 * kPad) + kPad;
    const int y0 = static_cast<int>(k / kColumns) * (kCell + 2 * kPad) + kPad;
    for (int y = 0; y < kCell; ++y)
      for (int x = 0; x < kCell; ++x) {
        int hits = 0;
        for (int sy = 0; sy < kSamples; ++sy)
          for (int sx = 0; sx < kSamples; ++sx) {
            // Samples sit at the centres of a 4x4 grid within the pixel, at 0.125, 0.375, 0.625
            // and 0.875, and are then scaled to the unit cell.
            const P p{(x + (sx + 0.5f) / kSamples) / kCell, (y + (sy + 0.5f) / kSamples) / kCell};
            hits += icons[k].shape.Inside(p);
          }
        unsigned char* px = &rgba[(static_cast<size_t>(y0 + y) * width + (x0 + x)) * 4];
        // White even where transparent, so filtering at the edges never darkens.
        px[0] = px[1] = px[2] = 255;
        // Coverage becomes alpha: 16 hits give 255, and 8 give 127 after integer division.
        px[3] = static_cast<unsigned char>(hits * 255 / (kSamples * kSamples));
      }
    // The rectangle leaves out the padding, and the last entry gets no comma because JSON forbids
    // a trailing one.
    json += "    \"" + icons[k].name + "\": [" + std::to_string(x0) + ", " + std::to_string(y0) + ", " +
            std::to_string(kCell) + ", " + std::to_string(kCell) + "]" + (k + 1 < icons.size() ? ",\n" : "\n");
  }
  json += "  }\n}\n";
  if (!stbi_write_png((dir + "/icons.png").c_str(), width, height, 4, rgba.data(), width * 4)) {
    std::fprintf(stderr, "cannot write %s/icons.png\n", dir.c_str());
    return 1;
  }
  std::ofstream(dir + "/icons.json") << json;
  std::printf("%zu icons, %dx%d\n", icons.size(), width, height);
  return 0;
}
