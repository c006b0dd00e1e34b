#include "engine/render/ui_flat_interior.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kage {
namespace {

constexpr float kMinPixels = 1024.0f;  // smaller parts are not worth a second draw
constexpr size_t kMaxRegions = 4096;   // a picture that keeps changing must not grow the cache for ever

uint32_t TexelAt(const UiTexture& t, int x, int y) {
  uint32_t v = 0;
  std::memcpy(&v, &t.rgba[(static_cast<size_t>(y) * t.width + x) * 4], 4);
  return v;
}

uint64_t Mix(uint64_t h, uint64_t v) { return (h ^ v) * 1099511628211ull; }

}  // namespace

UiFlatInteriors::Box UiFlatInteriors::Grow(const UiTexture& t, int cx, int cy, Box bounds) const {
  Box b{cx, cy, cx + 1, cy + 1, TexelAt(t, cx, cy)};
  auto rowSame = [&](int y, int x0, int x1) {
    for (int x = x0; x < x1; ++x)
      if (TexelAt(t, x, y) != b.rgba) return false;
    return true;
  };
  auto columnSame = [&](int x, int y0, int y1) {
    for (int y = y0; y < y1; ++y)
      if (TexelAt(t, x, y) != b.rgba) return false;
    return true;
  };
  for (bool grew = true; grew;) {
    grew = false;
    if (b.x0 > bounds.x0 && columnSame(b.x0 - 1, b.y0, b.y1)) --b.x0, grew = true;
    if (b.x1 < bounds.x1 && columnSame(b.x1, b.y0, b.y1)) ++b.x1, grew = true;
    if (b.y0 > bounds.y0 && rowSame(b.y0 - 1, b.x0, b.x1)) --b.y0, grew = true;
    if (b.y1 < bounds.y1 && rowSame(b.y1, b.x0, b.x1)) ++b.y1, grew = true;
  }
  return b;
}

UiFlatInterior UiFlatInteriors::Find(const UiQuad& q) {
  UiFlatInterior out;
  const UiTexture* t = q.texture;
  const Vec2 size = q.max - q.min;
  if (!t || q.rotation != 0.0f || size.x * size.y < kMinPixels || t->width <= 0 || t->height <= 0 ||
      t->rgba.size() < static_cast<size_t>(t->width) * t->height * 4)
    return out;
  const Vec2 texels(static_cast<float>(t->width), static_cast<float>(t->height));
  const Vec2 lo = q.uvMin * texels, hi = q.uvMax * texels;
  if (!(hi.x > lo.x && hi.y > lo.y)) return out;

  uint64_t key = Mix(Mix(1469598103934665603ull, t->id), t->version);
  for (const float f : {lo.x, lo.y, hi.x, hi.y}) {
    uint32_t bits = 0;
    std::memcpy(&bits, &f, 4);
    key = Mix(key, bits);
  }
  auto it = boxes_.find(key);
  if (it == boxes_.end()) {
    if (boxes_.size() >= kMaxRegions) boxes_.clear();
    // Filtering reads one texel past the region's edge: the box may grow that far.
    Box bounds{std::max(0, static_cast<int>(std::floor(lo.x)) - 1), std::max(0, static_cast<int>(std::floor(lo.y)) - 1),
               std::min(t->width, static_cast<int>(std::ceil(hi.x)) + 1),
               std::min(t->height, static_cast<int>(std::ceil(hi.y)) + 1)};
    const Vec2 mid = (lo + hi) * 0.5f;
    const int cx = std::clamp(static_cast<int>(mid.x), 0, t->width - 1);
    const int cy = std::clamp(static_cast<int>(mid.y), 0, t->height - 1);
    it = boxes_.emplace(key, Grow(*t, cx, cy, bounds)).first;
  }
  const Box& b = it->second;
  // A filtered read at texel coordinate u mixes texels floor(u - 0.5) and the
  // next: both lie in the box while u is within half a texel of its inside.
  constexpr float kMargin = 0.5f + 1.0f / 64.0f;
  const Vec2 safeLo = glm::max(Vec2(static_cast<float>(b.x0), static_cast<float>(b.y0)) + kMargin, lo);
  const Vec2 safeHi = glm::min(Vec2(static_cast<float>(b.x1), static_cast<float>(b.y1)) - kMargin, hi);
  if (!(safeHi.x > safeLo.x && safeHi.y > safeLo.y)) return out;
  // Into window pixels, shrunk to whole pixels so every pixel inside samples inside.
  const Vec2 pixelsPerTexel = size / (hi - lo);
  const Vec2 pmin = glm::ceil(q.min + (safeLo - lo) * pixelsPerTexel);
  const Vec2 pmax = glm::floor(q.min + (safeHi - lo) * pixelsPerTexel);
  if (!(pmax.x > pmin.x && pmax.y > pmin.y) || (pmax.x - pmin.x) * (pmax.y - pmin.y) < kMinPixels) return out;
  out.found = true;
  out.min = pmin;
  out.max = pmax;
  const auto* c = reinterpret_cast<const uint8_t*>(&b.rgba);
  out.texel = {c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, c[3] / 255.0f};
  return out;
}

}  // namespace kage
