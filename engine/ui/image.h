#pragma once
#include <string>

#include "engine/math/math.h"
#include "engine/ui/ui_element.h"

namespace kage {

// A picture from the icon atlas, or a flat colour when sprite is empty (or
// unknown), stretched or nine-sliced over the box. A Button on the same
// object tints it and may swap its picture.
class Image : public UiElement {
 public:
  Image();

  Color color;
  std::string sprite;       // icon name in the atlas
  float fillAmount = 1.0f;  // 0..1, the part shown from the left (bars)
  bool preserveAspect = false;
  // Nine-slice borders of the picture (left, bottom, right, top, in picture
  // pixels): all zero stretches the whole picture. borderScale is the canvas
  // units one picture pixel of the border takes.
  Vec4 border{0.0f};
  float borderScale = 1.0f;

  bool sliced() const { return border != Vec4(0.0f); }

  // The colour and picture as drawn now (button state applied).
  Color DrawnColor() const;
  const std::string& DrawnSprite() const;

  void Draw(UiDrawContext& ctx) override;
};

}  // namespace kage
