#include "engine/render/ui_quad_cells.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kage {
namespace {

constexpr float kMinPixels = 1024.0f;  // smaller quads are not worth cutting
constexpr float kCellPixels = 12.0f;   // cells narrower than this cost more in triangles than they save
constexpr int kMaxCells = 16;          // a side
constexpr size_t kMaxRegions = 4096;   // a picture that keeps changing must not grow the cache for ever

uint32_t TexelAt(const UiTexture& t, int x, int y) {
  x = std::clamp(x, 0, t.width - 1);  // clamp to edge, as the texture is sampled
  y = std::clamp(y, 0, t.height - 1);
  uint32_t v = 0;
  std::memcpy(&v, &t.rgba[(static_cast<size_t>(y) * t.width + x) * 4], 4);
  return v;
}

uint64_t Mix(uint64_t h, uint64_t v) { return (h ^ v) * 1099511628211ull; }

uint64_t Bits(float f) {
  uint32_t bits = 0;
  std::memcpy(&bits, &f, 4);
  return bits;
}

}  // namespace

const UiQuadCells::Region& UiQuadCells::RegionFor(const UiTexture& t, Vec2 lo, Vec2 hi, int columns, int rows) {
  uint64_t key = Mix(Mix(1469598103934665603ull, t.id), t.version);
  for (const uint64_t v : {Bits(lo.x), Bits(lo.y), Bits(hi.x), Bits(hi.y), uint64_t(columns), uint64_t(rows)})
    key = Mix(key, v);
  if (auto it = regions_.find(key); it != regions_.end()) return it->second;
  if (regions_.size() >= kMaxRegions) regions_.clear();
  Region& r = regions_[key];
  r.columns = columns;
  r.rows = rows;
  for (int row = 0; row < rows; ++row)
    for (int col = 0; col < columns; ++col) {
      // A pixel of the cell reads at texel coordinates between the cell's
      // edges, and a filtered read at u mixes texels floor(u - 0.5) and the next.
      const float u0 = lo.x + (hi.x - lo.x) * static_cast<float>(col) / static_cast<float>(columns);
      const float u1 = lo.x + (hi.x - lo.x) * static_cast<float>(col + 1) / static_cast<float>(columns);
      const float v0 = lo.y + (hi.y - lo.y) * static_cast<float>(row) / static_cast<float>(rows);
      const float v1 = lo.y + (hi.y - lo.y) * static_cast<float>(row + 1) / static_cast<float>(rows);
      const int x0 = static_cast<int>(std::floor(u0 - 0.5f)), x1 = static_cast<int>(std::floor(u1 - 0.5f)) + 1;
      const int y0 = static_cast<int>(std::floor(v0 - 0.5f)), y1 = static_cast<int>(std::floor(v1 - 0.5f)) + 1;
      const uint32_t first = TexelAt(t, x0, y0);
      bool plain = true, clear = true;
      for (int y = y0; y <= y1 && (plain || clear); ++y)
        for (int x = x0; x <= x1; ++x) {
          const uint32_t texel = TexelAt(t, x, y);
          plain = plain && texel == first;
          clear = clear && (texel >> 24) == 0;  // alpha, the fourth byte
        }
      r.classes.push_back(clear ? Class::Clear : plain ? Class::Plain : Class::Mixed);
      r.texels.push_back(first);
    }
  return r;
}

void UiQuadCells::Split(const UiQuad& q, std::vector<UiQuadCell>& out) {
  const UiTexture* t = q.texture;
  const Vec2 size = q.max - q.min;
  const Vec2 texels = t ? Vec2(static_cast<float>(t->width), static_cast<float>(t->height)) : Vec2(0.0f);
  const Vec2 lo = q.uvMin * texels, hi = q.uvMax * texels;
  if (!t || q.rotation != 0.0f || size.x * size.y < kMinPixels || t->width <= 0 || t->height <= 0 ||
      t->rgba.size() < static_cast<size_t>(t->width) * t->height * 4 || !(hi.x > lo.x && hi.y > lo.y)) {
    out.push_back({UiQuadCell::Kind::Textured, q.min, q.max, q.uvMin, q.uvMax, {}});
    return;
  }
  const int columns = std::clamp(static_cast<int>(size.x / kCellPixels), 1, kMaxCells);
  const int rows = std::clamp(static_cast<int>(size.y / kCellPixels), 1, kMaxCells);
  const Region& r = RegionFor(*t, lo, hi, columns, rows);
  // Inner edges on whole pixels (the quad's own edges stay where they are):
  // any rounding keeps each pixel's read inside its cell's texels.
  auto edge = [](float from, float length, int k, int n) {
    if (k == 0) return from;
    if (k == n) return from + length;
    return std::round(from + length * static_cast<float>(k) / static_cast<float>(n));
  };
  auto uvAt = [&](Vec2 p) { return q.uvMin + (p - q.min) / size * (q.uvMax - q.uvMin); };
  for (int row = 0; row < rows; ++row) {
    const float y0 = edge(q.min.y, size.y, row, rows), y1 = edge(q.min.y, size.y, row + 1, rows);
    if (y1 <= y0) continue;
    // Neighbouring cells of one kind (and colour) go out as one.
    for (int col = 0; col < columns;) {
      const size_t first = static_cast<size_t>(row * columns + col);
      int end = col + 1;
      while (end < columns && r.classes[first + (end - col)] == r.classes[first] &&
             (r.classes[first] != Class::Plain || r.texels[first + (end - col)] == r.texels[first]))
        ++end;
      const float x0 = edge(q.min.x, size.x, col, columns), x1 = edge(q.min.x, size.x, end, columns);
      if (r.classes[first] != Class::Clear && x1 > x0) {
        UiQuadCell cell;
        cell.min = {x0, y0};
        cell.max = {x1, y1};
        cell.uvMin = uvAt(cell.min);
        cell.uvMax = uvAt(cell.max);
        if (r.classes[first] == Class::Plain) {
          cell.kind = UiQuadCell::Kind::Flat;
          const auto* c = reinterpret_cast<const uint8_t*>(&r.texels[first]);
          cell.texel = {c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, c[3] / 255.0f};
        }
        out.push_back(cell);
      }
      col = end;
    }
  }
}

}  // namespace kage
