// The cells the UI renderer cuts a stretched picture into: together they
// must change exactly the pixels the whole quad changes, and a flat cell
// must show what a filtered read of the picture gives there.
#include "engine/render/ui_quad_cells.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace kage {
namespace {

using Texel = std::array<uint8_t, 4>;
constexpr Texel kRing = {230, 230, 220, 255};
constexpr Texel kPanel = {20, 40, 60, 180};
constexpr Texel kClear = {0, 0, 0, 0};

// 256x256 texels. Ring: a clear middle and corners round a band. Panel: a
// plain picture with a rim of another colour.
constexpr int kTexels = 256;

UiTexture Picture(bool ring) {
  UiTexture t;
  t.id = ring ? 1 : 2;  // pictures are told apart by id and version, as the renderer's uploads are
  t.width = t.height = kTexels;
  t.rgba.resize(kTexels * kTexels * 4);
  const float half = kTexels / 2.0f;
  for (int y = 0; y < kTexels; ++y)
    for (int x = 0; x < kTexels; ++x) {
      const float r = std::hypot(x + 0.5f - half, y + 0.5f - half) / half;
      const bool rim = std::min({x, y, kTexels - 1 - x, kTexels - 1 - y}) < kTexels / 16;
      const Texel& c = ring ? (r > 0.7f && r < 0.94f ? kRing : kClear) : (rim ? kRing : kPanel);
      for (int k = 0; k < 4; ++k) t.rgba[(y * kTexels + x) * 4 + k] = c[k];
    }
  return t;
}

// The texels a linear-filtered, clamped read at pixel (x, y) of the quad mixes.
std::vector<Texel> Footprint(const UiTexture& t, const UiQuad& q, int x, int y) {
  const Vec2 uv = q.uvMin + (Vec2(x + 0.5f, y + 0.5f) - q.min) / (q.max - q.min) * (q.uvMax - q.uvMin);
  const int tx = static_cast<int>(std::floor(uv.x * t.width - 0.5f));
  const int ty = static_cast<int>(std::floor(uv.y * t.height - 0.5f));
  std::vector<Texel> out;
  for (int dy = 0; dy < 2; ++dy)
    for (int dx = 0; dx < 2; ++dx) {
      const int cx = std::clamp(tx + dx, 0, t.width - 1), cy = std::clamp(ty + dy, 0, t.height - 1);
      const uint8_t* p = &t.rgba[(cy * t.width + cx) * 4];
      out.push_back({p[0], p[1], p[2], p[3]});
    }
  return out;
}

// Every pixel of the quad: drawn by at most one cell; a flat cell's pixel
// reads only its colour; a pixel no cell draws reads nothing but clear texels.
void ExpectCellsMatchTheQuad(const UiTexture& t, const UiQuad& q, const std::vector<UiQuadCell>& cells) {
  for (int y = static_cast<int>(q.min.y); y < static_cast<int>(q.max.y) + 1; ++y)
    for (int x = static_cast<int>(q.min.x); x < static_cast<int>(q.max.x) + 1; ++x) {
      const Vec2 centre(x + 0.5f, y + 0.5f);
      if (centre.x < q.min.x || centre.x >= q.max.x || centre.y < q.min.y || centre.y >= q.max.y) continue;
      const UiQuadCell* in = nullptr;
      for (const UiQuadCell& c : cells)
        if (centre.x >= c.min.x && centre.x < c.max.x && centre.y >= c.min.y && centre.y < c.max.y) {
          ASSERT_EQ(in, nullptr) << "two cells draw pixel " << x << "," << y;
          in = &c;
        }
      const std::vector<Texel> reads = Footprint(t, q, x, y);
      for (const Texel& texel : reads) {
        if (!in) {
          ASSERT_EQ(texel[3], 0) << "pixel " << x << "," << y << " is left out but shows the picture";
        } else if (in->kind == UiQuadCell::Kind::Flat) {
          const Texel flat = {static_cast<uint8_t>(std::lround(in->texel.r * 255)),
                              static_cast<uint8_t>(std::lround(in->texel.g * 255)),
                              static_cast<uint8_t>(std::lround(in->texel.b * 255)),
                              static_cast<uint8_t>(std::lround(in->texel.a * 255))};
          ASSERT_EQ(texel, flat) << "flat pixel " << x << "," << y << " would read another colour";
        }
      }
      // A textured cell maps the picture as the whole quad does.
      if (in && in->kind == UiQuadCell::Kind::Textured) {
        const Vec2 want = q.uvMin + (centre - q.min) / (q.max - q.min) * (q.uvMax - q.uvMin);
        const Vec2 got = in->uvMin + (centre - in->min) / (in->max - in->min) * (in->uvMax - in->uvMin);
        ASSERT_NEAR(got.x, want.x, 1e-5f);
        ASSERT_NEAR(got.y, want.y, 1e-5f);
      }
    }
}

UiQuad Quad(const UiTexture& t, Vec2 min, Vec2 size) {
  UiQuad q;
  q.min = min;
  q.max = min + size;
  q.texture = &t;
  return q;
}

TEST(UiQuadCells, CellsDrawWhatTheWholeQuadDraws) {
  const UiTexture ring = Picture(true), panel = Picture(false);
  UiQuad nineSliceMiddle = Quad(panel, {10, 20}, {200, 90});
  nineSliceMiddle.uvMin = {0.25f, 0.25f};
  nineSliceMiddle.uvMax = {0.75f, 0.75f};
  UiQuad atlasPart = Quad(ring, {3.3f, 7.6f}, {197.1f, 161.2f});  // off the pixel grid, a part of the picture
  atlasPart.uvMin = {4 / 32.0f, 2 / 32.0f};
  atlasPart.uvMax = {30 / 32.0f, 31 / 32.0f};
  const struct {
    const char* what;
    const UiTexture& texture;
    UiQuad quad;
  } cases[] = {
      {"a ring stretched", ring, Quad(ring, {40, 460}, {220, 220})},
      {"a ring shrunk", ring, Quad(ring, {0, 0}, {150, 120})},
      {"a panel", panel, Quad(panel, {20, 20}, {320, 260})},
      {"a nine-slice middle", panel, nineSliceMiddle},
      {"part of a picture off the pixel grid", ring, atlasPart},
  };
  UiQuadCells cutter;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<UiQuadCell> cells;
    cutter.Split(c.quad, cells);
    ASSERT_FALSE(cells.empty());
    EXPECT_TRUE(cells.size() > 1 || cells[0].kind == UiQuadCell::Kind::Flat) << "not cut at all";
    ExpectCellsMatchTheQuad(c.texture, c.quad, cells);
    // Two draws a quad at most: its textured cells, then its flat ones.
    EXPECT_TRUE(std::is_partitioned(cells.begin(), cells.end(),
                                    [](const UiQuadCell& k) { return k.kind == UiQuadCell::Kind::Textured; }));
    // Asked again, the cache answers the same, and so it does once the quad
    // has been pushed out of it by many others (a moving knob, say).
    std::vector<UiQuadCell> again, other;
    cutter.Split(c.quad, again);
    ASSERT_EQ(again.size(), cells.size());
    for (int k = 0; k < 300; ++k) {
      UiQuad moved = c.quad;
      moved.min.x += 0.25f * static_cast<float>(k + 1);
      moved.max.x += 0.25f * static_cast<float>(k + 1);
      other.clear();
      cutter.Split(moved, other);
    }
    again.clear();
    cutter.Split(c.quad, again);
    ASSERT_EQ(again.size(), cells.size());
    for (size_t k = 0; k < cells.size(); ++k) {
      EXPECT_EQ(again[k].min, cells[k].min);
      EXPECT_EQ(again[k].kind, cells[k].kind);
    }
  }
}

TEST(UiQuadCells, MostOfAStretchedRingOrPanelReadsNoTexture) {
  const UiTexture ring = Picture(true), panel = Picture(false);
  UiQuadCells cutter;
  for (const UiQuad& q : {Quad(ring, {0, 0}, {220, 220}), Quad(panel, {0, 0}, {320, 260})}) {
    std::vector<UiQuadCell> cells;
    cutter.Split(q, cells);
    float textured = 0;
    for (const UiQuadCell& c : cells)
      if (c.kind == UiQuadCell::Kind::Textured) textured += (c.max.x - c.min.x) * (c.max.y - c.min.y);
    EXPECT_LT(textured, 0.6f * (q.max.x - q.min.x) * (q.max.y - q.min.y));
  }
}

TEST(UiQuadCells, QuadsNotWorthCuttingStayWhole) {
  const UiTexture ring = Picture(true);
  UiQuad rotated = Quad(ring, {0, 0}, {220, 220});
  rotated.rotation = 30;
  UiQuad untextured = Quad(ring, {0, 0}, {220, 220});
  untextured.texture = nullptr;
  UiQuad mirrored = Quad(ring, {0, 0}, {220, 220});
  std::swap(mirrored.uvMin, mirrored.uvMax);
  UiQuadCells cutter;
  for (const UiQuad& q : {rotated, untextured, mirrored, Quad(ring, {0, 0}, {100, 100})}) {
    std::vector<UiQuadCell> cells;
    cutter.Split(q, cells);
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0].kind, UiQuadCell::Kind::Textured);
    EXPECT_EQ(cells[0].min, q.min);
    EXPECT_EQ(cells[0].max, q.max);
    EXPECT_EQ(cells[0].uvMin, q.uvMin);
  }
}

}  // namespace
}  // namespace kage
