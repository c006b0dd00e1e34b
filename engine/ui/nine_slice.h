#pragma once
#include <array>
#include <cstddef>

#include "engine/math/math.h"

namespace kage {

// One piece of a nine-sliced picture: a box in the element's frame (y up) and
// the part of the picture it shows (uvMin at the piece's top-left).
struct SlicePiece {
  Vec2 min, max;
  Vec2 uvMin, uvMax;
};

// Up to nine pieces, held in place (drawn every frame, never allocated).
struct SlicePieces {
  std::array<SlicePiece, 9> pieces;
  size_t count = 0;
  const SlicePiece* begin() const { return pieces.data(); }
  const SlicePiece* end() const { return pieces.data() + count; }
  size_t size() const { return count; }
  const SlicePiece& operator[](size_t k) const { return pieces[k]; }
};

// Cuts the box lo..hi into up to nine pieces so the picture's corners keep
// their size, its edges stretch along one axis and its centre fills. border
// is left, bottom, right, top in picture pixels; scale turns picture pixels
// into box units. Borders wider than the box shrink together to fit; pieces
// with no area are left out.
SlicePieces NineSlice(Vec2 lo, Vec2 hi, Vec2 uvMin, Vec2 uvMax, Vec2 picturePixels, Vec4 border, float scale = 1.0f);

}  // namespace kage
