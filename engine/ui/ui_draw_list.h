#pragma once
// What the UI toolkit hands the renderer each frame: textured, coloured
// quads in window pixels (origin top-left), in draw order. The toolkit knows
// nothing of GL; the renderer uploads textures by id and version.
#include <cstdint>
#include <vector>

#include "engine/math/math.h"

namespace kage {

// CPU-side RGBA8 picture (font atlas, icon atlas). version moves on when the pixels change.
struct UiTexture {
  uint32_t id = 0;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
  uint64_t version = 0;
};

struct UiQuad {
  Vec2 min;             // top-left, window pixels
  Vec2 max;             // bottom-right
  Vec2 uvMin{0, 0};
  Vec2 uvMax{1, 1};
  Color color;          // multiplies the texture
  const UiTexture* texture = nullptr;  // null: flat colour
  float rotation = 0;   // degrees about the quad's centre, clockwise on screen (y down)
};

struct UiDrawList {
  std::vector<UiQuad> quads;
  void Clear() { quads.clear(); }
  // A flat-coloured, unturned quad.
  void AddRect(Vec2 min, Vec2 max, Color color) {
    UiQuad q;
    q.min = min;
    q.max = max;
    q.color = color;
    quads.push_back(q);
  }
};

// Pointer input (mouse and touch) for hit-testing, in window pixels.
struct PointerEvent {
  enum class Kind : uint8_t { Down, Move, Up };
  Kind kind = Kind::Down;
  int id = 0;  // 0 = mouse; touches get their own ids
  float x = 0;
  float y = 0;
};

}  // namespace kage
