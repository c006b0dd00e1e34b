#pragma once
#include <cstdint>
#include <unordered_map>

#include "engine/ui/ui_draw_list.h"

namespace kage {

// Where a stretched picture shows one plain colour. Large HUD panels and
// rings are a few texels of picture stretched over tens of thousands of
// pixels, nearly all of them one colour (or nothing at all); on llvmpipe a
// filtered texture read per pixel is most of what such a panel costs, so
// the renderer draws that part as a flat colour, or skips it when clear.
struct UiFlatInterior {
  bool found = false;
  Vec2 min, max;  // window pixels, whole pixels inside the quad
  Color texel;    // the picture's colour there (multiply by the quad's colour)
};

class UiFlatInteriors {
 public:
  // The flat part of an unrotated, textured quad, or found = false when
  // there is none worth splitting off. Inside it a filtered read of the
  // picture gives exactly `texel`.
  UiFlatInterior Find(const UiQuad& quad);

 private:
  struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // texels, x1 and y1 past the end
    uint32_t rgba = 0;
  };
  Box Grow(const UiTexture& texture, int cx, int cy, Box bounds) const;

  std::unordered_map<uint64_t, Box> boxes_;  // by picture and region
};

}  // namespace kage
