#include "engine/ui/nine_slice.h"

#include <algorithm>

namespace kage {

namespace {
// Box-unit sizes of the two borders on one axis, shrunk together when they overlap.
Vec2 FitBorders(float first, float second, float length) {
  const float sum = first + second;
  if (sum <= length || sum <= 0.0f) return {first, second};
  const float k = std::max(length, 0.0f) / sum;
  return {first * k, second * k};
}
}  // namespace

SlicePieces NineSlice(Vec2 lo, Vec2 hi, Vec2 uvMin, Vec2 uvMax, Vec2 picturePixels, Vec4 border, float scale) {
  const Vec4 b = glm::max(border, Vec4(0.0f));
  const Vec2 size = hi - lo;
  const Vec2 bx = FitBorders(b.x * scale, b.z * scale, size.x);  // left, right
  const Vec2 by = FitBorders(b.y * scale, b.w * scale, size.y);  // bottom, top
  const Vec2 uvPerPixel = (uvMax - uvMin) / glm::max(picturePixels, Vec2(1.0f));
  // Column edges left to right; row edges bottom to top. The picture's v grows downwards.
  const float xs[4] = {lo.x, lo.x + bx.x, hi.x - bx.y, hi.x};
  const float ys[4] = {lo.y, lo.y + by.x, hi.y - by.y, hi.y};
  const float us[4] = {uvMin.x, uvMin.x + b.x * uvPerPixel.x, uvMax.x - b.z * uvPerPixel.x, uvMax.x};
  const float vs[4] = {uvMax.y, uvMax.y - b.y * uvPerPixel.y, uvMin.y + b.w * uvPerPixel.y, uvMin.y};
  SlicePieces out;
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) {
      if (xs[col + 1] <= xs[col] || ys[row + 1] <= ys[row]) continue;
      out.pieces[out.count++] = {
          {xs[col], ys[row]}, {xs[col + 1], ys[row + 1]}, {us[col], vs[row + 1]}, {us[col + 1], vs[row]}};
    }
  return out;
}

}  // namespace kage
