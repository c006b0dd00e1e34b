#pragma once
// The UI of a World: screen-space canvases laid out each frame, pointer and
// touch hit-testing, gamepad focus, tweens, and the draw list the renderer
// reads. Created in every run, headless too; the draw list is built only
// when something reads it, so a headless frame draws nothing. Steady frames
// allocate nothing: element lists and scratch lists keep their storage.
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/world.h"
#include "engine/math/math.h"
#include "engine/ui/ui_draw_list.h"

namespace kage {

class Canvas;
class InputSystem;
class RectTransform;
class UiElement;
class UiFont;
class UiIconAtlas;
class TweenRunner;

class UiSystem : public EngineSystem {
 public:
  UiSystem();
  ~UiSystem() override;
  UiSystem(const UiSystem&) = delete;
  UiSystem& operator=(const UiSystem&) = delete;

  // The newest live system, or null.
  static UiSystem* Current();

  // This frame's quads. Built in PresentFrame while something reads the list
  // every frame (the renderer), otherwise on the first read after it.
  const UiDrawList& drawList();

  // Mouse and touch in window pixels; handled at the start of the next frame,
  // before input, so widgets that raise input are seen in the same frame.
  void QueuePointer(const PointerEvent& e);

  void SetScreenSize(int w, int h);
  Vec2 screenSize() const { return screen_; }

  // Runs the pointer events queued so far (the frame calls this before input).
  void ProcessPointers();
  // Recomputes every canvas's layout now (done each frame; call after moving things in a test).
  void Layout();

  // The element under a window point: topmost active, raycast-target element, or null.
  UiElement* HitTest(Vec2 windowPoint);
  // The element that has gamepad focus, or null. While a pad is in use, a
  // focus that is gone, hidden or covered moves to the first navigable
  // element (hierarchy order) that can be reached, so a panel that opens has
  // its first button focused.
  UiElement* focused() const;
  void SetFocus(UiElement* element);
  // The last input came from a gamepad (a pad button, or a stick pushed past
  // half way), not from keys, the mouse or a touch. Focus shows only then.
  bool padInUse() const { return padInUse_; }

  // Where the mouse pointer rests, in window pixels, or none (off the window,
  // captured for looking, or a touch came last). The window feeds it each frame.
  void SetMousePoint(std::optional<Vec2> windowPoint);
  // The pointer handler under the resting mouse, or null (also while a pad is in use).
  UiElement* hovered() const;

  UiFont& font();
  UiIconAtlas& icons();
  TweenRunner& tweens() { return *tweens_; }

  void BeginFrame() override;    // gamepad focus navigation (after input)
  void PresentFrame() override;  // tweens, layout, widgets, draw list

  // Canvas bookkeeping (Canvas::OnEnable/OnDisable).
  void AddCanvas(Canvas* c);
  void RemoveCanvas(Canvas* c);
  // An element was disabled or is going: presses it held are cancelled.
  void ElementGone(UiElement* e, bool destroying = false);
  // Window pixels (y down) from screen coordinates (pixels from the lower-left, y up), and back.
  Vec2 ScreenToWindow(Vec2 screen) const { return {screen.x, screen_.y - screen.y}; }
  Vec2 WindowToScreen(Vec2 window) const { return {window.x, screen_.y - window.y}; }

 private:
  struct Press {
    int pointer = 0;
    Ref<UiElement> element;
    Vec2 start{0.0f};
    Vec2 last{0.0f};
  };
  void PointerDown(const PointerEvent& e);
  void PointerMove(const PointerEvent& e);
  void PointerUp(const PointerEvent& e);
  void NavigateFocus();
  void NotePadUse(const InputSystem& in);
  // Navigable, laid out and not covered by another element.
  bool Reachable(UiElement* e);
  // Moves a lost focus to the first reachable element (or none); true when it moved.
  bool RefocusIfLost();
  void BuildDrawList();
  void Touched(UiElement* e);
  // Live elements of every canvas in draw order (valid until the next call).
  const std::vector<UiElement*>& Elements();
  // Active canvases in draw order: sort order, then when they were enabled (valid until the next call).
  const std::vector<Canvas*>& Sorted();
  // Every element of the canvas's own tree, live or not, in hierarchy order;
  // walked again only when the object structure changed.
  const std::vector<UiElement*>& CanvasElements(Canvas* c);
  std::vector<UiElement*> NavigationCandidates();

  UiDrawList drawList_;
  bool drawListStale_ = true;
  bool drawListRead_ = false;
  std::vector<Canvas*> sorted_;
  std::vector<UiElement*> elements_;
  std::vector<UiElement*> ticking_;
  Vec2 screen_{1280.0f, 720.0f};
  std::vector<PointerEvent> pointerQueue_;
  std::vector<Press> presses_;
  std::vector<Canvas*> canvases_;
  Ref<UiElement> focus_;
  bool padInUse_ = false;
  std::optional<Vec2> mousePoint_;
  Ref<UiElement> hover_;
  std::vector<Ref<UiElement>> touched_;
  std::unique_ptr<TweenRunner> tweens_;
};

}  // namespace kage
