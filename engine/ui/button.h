#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/math/math.h"
#include "engine/ui/ui_element.h"
#include "engine/ui/ui_handler.h"

namespace kage {

// A pressable element. It clicks when a press that began inside ends inside;
// it tints the Image on its object by state, may swap that Image's picture
// (sprite), and frames itself while it shows gamepad focus. inputButton names
// a virtual button held down while it is pressed (the on-screen attack and
// jump buttons).
class Button : public UiElement {
 public:
  Button();
  ~Button() override;

  bool interactable = true;
  bool navigable = true;  // gamepad focus may land here
  // Tints of the Image on this object; above 1 brightens.
  Color normalColor{1, 1, 1, 1};
  Color highlightedColor{1.7f, 1.6f, 1.45f, 1};  // has gamepad focus
  Color hoverColor{1.35f, 1.35f, 1.35f, 1};      // under the resting mouse
  Color pressedColor{0.7f, 0.7f, 0.7f, 1};
  Color disabledColor{0.7f, 0.7f, 0.7f, 0.5f};
  // While focused, a frame picture nine-sliced around the button, outset
  // beyond its edges; no frame when focusFrame is empty.
  std::string focusFrame = "frame";
  Color focusFrameColor{1.0f, 0.84f, 0.4f, 1};
  float focusFrameBorder = 14;  // picture pixels at each corner
  float focusFrameOutset = 5;
  std::string sprite;  // replaces the Image's picture when set
  std::string inputButton;
  std::vector<UiHandler> onClick;

  // Calls the click handlers (pointer release inside, gamepad "a", the automation driver).
  void Click();
  // Handlers made in code; not copied with the object.
  void AddListener(std::function<void()> f) { listeners_.push_back(std::move(f)); }
  void RemoveAllListeners() { listeners_.clear(); }

  bool pressed() const { return !pointers_.empty(); }
  // Has gamepad focus and a pad is in use, so the focus shows.
  bool ShowsFocus() const;
  Color CurrentTint() const;
  void SetSprite(std::string name) { sprite = std::move(name); }
  void SetInteractable(bool on) { interactable = on; }

  bool HandlesPointer() const override { return true; }
  bool IsInteractable() const override { return interactable; }
  bool IsNavigable() const override { return navigable && interactable; }
  void PointerDown(int pointer, Vec2 p) override;
  void PointerUp(int pointer, Vec2 p, bool inside) override;
  void PointerCancel(int pointer) override;
  void Submit() override { Click(); }
  void Draw(UiDrawContext& ctx) override;

 private:
  void Release(int pointer);
  std::vector<int> pointers_;
  std::vector<std::function<void()>> listeners_;
};

}  // namespace kage
