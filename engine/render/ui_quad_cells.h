#pragma once
#include <cstdint>
#include <vector>

#include "engine/ui/ui_draw_list.h"

namespace kage {

// Large HUD pictures (panels, the stick's rings) are a few texels stretched over
// thousands of pixels, most of them one plain colour or nothing at all. On
// llvmpipe a filtered texture read per pixel is most of what such a quad
// costs, so the renderer cuts it into cells: clear cells are not drawn, plain
// ones are drawn flat, and only the rest read the picture.
struct UiQuadCell {
  enum class Kind : uint8_t { Textured, Flat };
  Kind kind = Kind::Textured;
  Vec2 min, max;      // window pixels
  Vec2 uvMin, uvMax;  // where the quad's picture maps them
  Color texel;        // Flat: what every filtered read there gives (times the quad's colour)
};

class UiQuadCells {
 public:
  // Appends the cells that cover the quad where it changes the picture,
  // textured ones first; a rotated, small or untextured quad is one textured
  // cell, the quad itself.
  void Split(const UiQuad& quad, std::vector<UiQuadCell>& out);

 private:
  enum class Class : uint8_t { Mixed, Plain, Clear };
  struct Region {
    std::vector<float> xs, ys;   // cell edges, window pixels
    std::vector<Class> classes;  // row by row
    std::vector<uint32_t> texels;
  };
  // A fixed set of regions, the least recently used one handed to a new
  // quad: a quad that moves (the stick's knob) is classed again each frame
  // without the heap growing, the vectors keeping their storage.
  struct Slot {
    bool filled = false;
    uint64_t key = 0;
    uint64_t used = 0;
    Region region;
  };
  static constexpr size_t kSlots = 256;
  static void Edges(float from, float to, std::vector<float>& out);
  const Region& RegionFor(const UiQuad& quad);

  std::vector<Slot> slots_ = std::vector<Slot>(kSlots);
  uint64_t clock_ = 0;
};

}  // namespace kage
