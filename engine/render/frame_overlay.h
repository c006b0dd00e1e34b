#pragma once
#include <array>
#include <string_view>

#include "engine/math/math.h"
#include "engine/ui/ui_draw_list.h"

namespace kage {

// The frame-time overlay (F9): a bar graph of the last frames with the
// 60 Hz line, and the current, median and worst times. Drawn as flat quads
// with a built-in pixel font so it needs no atlas.
class FrameOverlay {
 public:
  static constexpr int kHistory = 120;

  void AddFrame(float milliseconds);
  // Quads for the overlay in the window's top-left corner; `detail` is a
  // short extra line (draw counts).
  void Build(UiDrawList& out, std::string_view detail) const;

  float Median() const;
  float Worst() const;
  int frames() const { return count_; }

  // Pixel-font text; each glyph is 3x5 cells of `cell` pixels. Returns the width drawn.
  static float AddText(UiDrawList& out, Vec2 topLeft, float cell, Color color, std::string_view text);

 private:
  std::array<float, kHistory> times_{};
  int next_ = 0;
  int count_ = 0;
};

}  // namespace kage
