#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/math.h"
#include "engine/ui/ui_element.h"

namespace kage {

enum class TextAnchor : int32_t {
  UpperLeft = 0,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

// A text field in DejaVu Sans. Sizes are canvas units (the height of a line
// box is about 1.16 x fontSize). With wrapping, words wrap to the box width;
// with bestFit, the size shrinks (down to minSize) until the text fits the box.
// The layout (size, lines, extent) is kept until the text, a setting or the
// box changes, so a text that stays the same costs no layout per frame.
class Text : public UiElement {
 public:
  Text();

  std::string text;
  float fontSize = 24.0f;
  Color color;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wrapping = true;
  bool bestFit = false;
  float minSize = 10.0f;
  float lineSpacing = 1.0f;

  // The size used for the last layout (bestFit may lower it).
  float EffectiveSize() const;
  // Width of the widest line and the height of all lines, in canvas units,
  // as laid out in the current box.
  Vec2 PreferredSize() const;
  void SetText(std::string value) { text = std::move(value); }

  void Draw(UiDrawContext& ctx) override;

 private:
  struct Laid {
    // What the layout was made from.
    bool valid = false;
    std::string text;
    float fontSize = 0, minSize = 0, lineSpacing = 0;
    bool wrapping = false, bestFit = false;
    Vec2 box{-1.0f};
    // The layout.
    float size = 0;
    Vec2 extent{0.0f};  // as the font measures it, before line spacing
    std::vector<std::u32string> lines;
  };
  float WrapWidth() const;
  float FitSize() const;
  // The layout for the current text, settings and box.
  const Laid& Layout() const;
  mutable Laid laid_;
};

}  // namespace kage
