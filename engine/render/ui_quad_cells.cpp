#include "engine/render/ui_quad_cells.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kage {
namespace {

// Smaller quads are not worth cutting: the extra triangles and draws cost the
// main thread about what their rasterising saves.
constexpr float kMinPixels = 128.0f * 128.0f;
// Two of llvmpipe's 4x4 blocks: smaller cells cost more in triangles than they save.
constexpr float kCellPixels = 8.0f;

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

// Cell edges along one axis of the quad, in window pixels: the quad's own
// edges and whole multiples of kCellPixels between them, so cells never
// split one of llvmpipe's 4x4 pixel blocks between two draws.
void UiQuadCells::Edges(float from, float to, std::vector<float>& out) {
  out.clear();
  out.push_back(from);
  for (float e = (std::floor(from / kCellPixels) + 1.0f) * kCellPixels; e < to; e += kCellPixels) out.push_back(e);
  out.push_back(to);
}

const UiQuadCells::Region& UiQuadCells::RegionFor(const UiQuad& q) {
  const UiTexture& t = *q.texture;
  uint64_t key = Mix(Mix(1469598103934665603ull, t.id), t.version);
  for (const float f : {q.min.x, q.min.y, q.max.x, q.max.y, q.uvMin.x, q.uvMin.y, q.uvMax.x, q.uvMax.y})
    key = Mix(key, Bits(f));
  ++clock_;
  Slot* oldest = &slots_.front();
  for (Slot& slot : slots_) {
    if (slot.filled && slot.key == key) {
      slot.used = clock_;
      return slot.region;
    }
    if (slot.used < oldest->used) oldest = &slot;
  }
  oldest->filled = true;
  oldest->key = key;
  oldest->used = clock_;
  Region& r = oldest->region;
  Edges(q.min.x, q.max.x, r.xs);
  Edges(q.min.y, q.max.y, r.ys);
  r.classes.clear();
  r.texels.clear();
  const Vec2 texels(static_cast<float>(t.width), static_cast<float>(t.height));
  // Texel coordinate of a pixel centre, and the first texel a filtered read there mixes in (with the next).
  auto texelAt = [&](Vec2 p) {
    return (q.uvMin + (p - q.min) / (q.max - q.min) * (q.uvMax - q.uvMin)) * texels - 0.5f;
  };
  for (size_t row = 0; row + 1 < r.ys.size(); ++row)
    for (size_t col = 0; col + 1 < r.xs.size(); ++col) {
      // The first and last pixel centres inside the cell, as the rasteriser picks them.
      const Vec2 first(std::ceil(r.xs[col] - 0.5f) + 0.5f, std::ceil(r.ys[row] - 0.5f) + 0.5f);
      const Vec2 last(std::ceil(r.xs[col + 1] - 0.5f) - 0.5f, std::ceil(r.ys[row + 1] - 0.5f) - 0.5f);
      const Vec2 a = glm::floor(texelAt(first)), b = glm::floor(texelAt(last));
      const int x0 = static_cast<int>(std::min(a.x, b.x)), x1 = static_cast<int>(std::max(a.x, b.x)) + 1;
      const int y0 = static_cast<int>(std::min(a.y, b.y)), y1 = static_cast<int>(std::max(a.y, b.y)) + 1;
      const uint32_t corner = TexelAt(t, x0, y0);
      bool plain = true, clear = true;
      for (int y = y0; y <= y1 && (plain || clear); ++y)
        for (int x = x0; x <= x1; ++x) {
          const uint32_t texel = TexelAt(t, x, y);
          plain = plain && texel == corner;
          clear = clear && (texel >> 24) == 0;  // alpha, the fourth byte
        }
      r.classes.push_back(clear ? Class::Clear : plain ? Class::Plain : Class::Mixed);
      r.texels.push_back(corner);
    }
  return r;
}

void UiQuadCells::Split(const UiQuad& q, std::vector<UiQuadCell>& out) {
  const UiTexture* t = q.texture;
  const Vec2 size = q.max - q.min;
  if (!t || q.rotation != 0.0f || size.x * size.y < kMinPixels || t->width <= 0 || t->height <= 0 ||
      t->rgba.size() < static_cast<size_t>(t->width) * t->height * 4 ||
      !(q.uvMax.x > q.uvMin.x && q.uvMax.y > q.uvMin.y)) {
    out.push_back({UiQuadCell::Kind::Textured, q.min, q.max, q.uvMin, q.uvMax, {}});
    return;
  }
  const Region& r = RegionFor(q);
  const size_t columns = r.xs.size() - 1;
  const size_t start = out.size();
  auto uvAt = [&](Vec2 p) { return q.uvMin + (p - q.min) / size * (q.uvMax - q.uvMin); };
  size_t previousRow = start;  // where the cells of the row above begin
  for (size_t row = 0; row + 1 < r.ys.size(); ++row) {
    size_t thisRow = out.size();
    // Neighbouring cells of one kind (and colour) go out as one, along the
    // row and down from the row above: every triangle costs llvmpipe set-up.
    for (size_t col = 0; col < columns;) {
      const size_t first = row * columns + col;
      size_t end = col + 1;
      while (end < columns && r.classes[first + (end - col)] == r.classes[first] &&
             (r.classes[first] != Class::Plain || r.texels[first + (end - col)] == r.texels[first]))
        ++end;
      if (r.classes[first] != Class::Clear) {
        UiQuadCell cell;
        cell.min = {r.xs[col], r.ys[row]};
        cell.max = {r.xs[end], r.ys[row + 1]};
        cell.uvMin = uvAt(cell.min);
        cell.uvMax = uvAt(cell.max);
        if (r.classes[first] == Class::Plain) {
          cell.kind = UiQuadCell::Kind::Flat;
          const auto* c = reinterpret_cast<const uint8_t*>(&r.texels[first]);
          cell.texel = {c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, c[3] / 255.0f};
        }
        auto above = std::find_if(out.begin() + static_cast<std::ptrdiff_t>(previousRow),
                                  out.begin() + static_cast<std::ptrdiff_t>(thisRow), [&](const UiQuadCell& c) {
                                    return c.min.x == cell.min.x && c.max.x == cell.max.x && c.max.y == cell.min.y &&
                                           c.kind == cell.kind && c.texel == cell.texel;
                                  });
        if (above != out.begin() + static_cast<std::ptrdiff_t>(thisRow)) {
          // Moved to this row's part, so the row below can grow it further.
          UiQuadCell grown = *above;
          grown.max.y = cell.max.y;
          grown.uvMax = cell.uvMax;
          out.erase(above);
          --thisRow;
          out.push_back(grown);
        } else {
          out.push_back(cell);
        }
      }
      col = end;
    }
    previousRow = thisRow;
  }
  // The cells do not overlap, so their order is free: textured ones first,
  // then flat ones, for two draws a quad instead of one per change of kind
  // (on llvmpipe each draw costs about as much as a few thousand pixels).
  std::stable_partition(out.begin() + static_cast<std::ptrdiff_t>(start), out.end(),
                        [](const UiQuadCell& c) { return c.kind == UiQuadCell::Kind::Textured; });
}

}  // namespace kage
