/*
 * Drives the UI as a player would and checks which handlers ran, what the input system reports and
 * what is drawn. Most tests queue pointer events on the UiSystem, or key and pad events on the
 * input system, then step the world before they look at results. The fixture supplies a canvas and
 * a probe whose counters record the button and slider callbacks. Pointer positions are window
 * pixels with y running down, while anchors and offsets have y running up, so the Box helper flips
 * the sign. The last tests cover minimap dots and off-screen markers, which fade over time and so
 * need several steps.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "engine/assets/scene_loader.h"
#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/core/type_registry.h"
#include "engine/input/input_system.h"
#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/minimap.h"
#include "engine/ui/minimap_marker.h"
#include "engine/ui/offscreen_marker.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/touch_pad.h"
#include "engine/ui/touch_stick.h"
#include "engine/ui/ui_overlay.h"
#include "engine/ui/ui_system.h"
#include "fixtures/test_world.h"

namespace kage {
namespace {

using test::TestWorld;
using K = PointerEvent::Kind;

// Target of the callbacks. Hit, Add and Set write to separate fields, so a test can tell which
// handler ran as well as how often. value starts at -1, a number that no test sends.
class UiClickProbe : public Behaviour {
 public:
  int hits = 0;
  int total = 0;
  float value = -1;
  void Hit() { ++hits; }
  void Add(int n) { total += n; }
  void Set(float v) { value = v; }
};

// Handlers find these methods by the strings given here, so a renamed string breaks the buttons
// and the scene data that use it.
KAGE_REGISTER(UiClickProbe, Behaviour) {
  t.Method("Hit", &UiClickProbe::Hit);
  t.Method("Add", &UiClickProbe::Add);
  t.Method("Set", &UiClickProbe::Set);
}

// GoogleTest builds a new fixture for every test, so the counters start at zero and no object
// carries over. The raw pointers refer to objects created through w.
struct UiInputTest : ::testing::Test {
  TestWorld w;
  GameObject* canvas = nullptr;
  UiClickProbe* probe = nullptr;

  void SetUp() override {
    canvas = w.Create("Canvas");
    canvas->AddComponent<Canvas>();
    probe = w.Create("Probe")->AddComponent<UiClickProbe>();
  }
  UiSystem& ui() { return *UiSystem::Current(); }

  // A box by its window-pixel top-left corner and size (the canvas is at scale 1).
  GameObject* Box(const std::string& name, Vec2 topLeft, Vec2 size, GameObject* parent = nullptr) {
    // With a parent given, topLeft counts from the parent's top-left corner. The panels used here
    // start at (0, 0), so window pixels still hold for their children.
    GameObject* o = w.Create(name, (parent ? parent : canvas)->transform());
    auto* r = o->AddComponent<RectTransform>();
    // Anchor and pivot both sit at the top left, where x is 0 and y is 1 because canvas y runs up.
    // Window point (100, 500) therefore becomes the offset (100, -500).
    r->anchorMin = r->anchorMax = {0, 1};
    r->pivot = {0, 1};
    r->anchoredPosition = {topLeft.x, -topLeft.y};
    r->sizeDelta = size;
    o->AddComponent<Image>();
    return o;
  }
  Button* MakeButton(const std::string& name, Vec2 topLeft, Vec2 size, const std::string& method = "Hit",
                     GameObject* parent = nullptr) {
    auto* b = Box(name, topLeft, size, parent)->AddComponent<Button>();
    // A handler is target, type name, method name and arguments. The arguments start empty, so a
    // test that binds Add fills them in before it clicks.
    b->onClick.push_back({Ref<Object>(probe), "UiClickProbe", method, {}});
    return b;
  }
  // Press and release arrive in the same step, and that still has to count as one full click.
  void Tap(Vec2 p, int id = 0) {
    ui().QueuePointer({K::Down, id, p.x, p.y});
    ui().QueuePointer({K::Up, id, p.x, p.y});
    w.Step();
  }
  // Press and release take a step each, so the button is up again before the next call and a
  // repeated press registers as a new one.
  void Pad(const char* button) {
    w.input().Queue({InputEvent::Kind::PadButtonDown, button});
    w.Step();
    w.input().Queue({InputEvent::Kind::PadButtonUp, button});
    w.Step();
  }
};

TEST_F(UiInputTest, TheTopmostActiveElementTakesThePress) {
  // Under covers x 100 to 300 and y 100 to 200, Over covers x 150 to 350 and y 120 to 220. Point
  // (200, 150) lies in both, (120, 110) in Under alone.
  Button* under = MakeButton("Under", {100, 100}, {200, 100});
  Button* over = MakeButton("Over", {150, 120}, {200, 100}, "Add");
  over->onClick[0].args = {Value::Int(10)};
  w.Step();

  Tap({200, 150});  // where both lie: the later sibling is on top
  EXPECT_EQ(probe->total, 10);
  EXPECT_EQ(probe->hits, 0);
  Tap({120, 110});  // only the first
  EXPECT_EQ(probe->hits, 1);

  // A non-interactable button still covers what is beneath.
  over->interactable = false;
  Tap({200, 150});
  EXPECT_EQ(probe->hits, 1);
  EXPECT_EQ(probe->total, 10);

  // An inactive object no longer covers anything, so the same point now reaches the button
  // beneath.
  over->gameObject()->SetActive(false);
  Tap({200, 150});
  EXPECT_EQ(probe->hits, 2);

  // A canvas with a higher sort order lies over this one, whenever it was made.
  GameObject* top = w.Create("Top");
  top->AddComponent<Canvas>()->sortOrder = 5;
  GameObject* blocker = w.Create("Blocker", top->transform());
  auto* r = blocker->AddComponent<RectTransform>();
  // Anchors from corner to corner with no extra size make the blocker fill its whole canvas.
  r->anchorMin = {0, 0};
  r->anchorMax = {1, 1};
  r->sizeDelta = {0, 0};
  blocker->AddComponent<Image>();
  // Raising this canvas to 1 is not enough to get above the other one at 5.
  canvas->GetComponent<Canvas>()->sortOrder = 1;
  w.Step();
  Tap({120, 110});
  EXPECT_EQ(probe->hits, 2);
  EXPECT_EQ(ui().HitTest({120, 110})->gameObject(), blocker);
  // The blocker stays active, but presses now pass through it to the canvas below.
  blocker->GetComponent<Image>()->raycastTarget = false;
  Tap({120, 110});
  EXPECT_EQ(probe->hits, 3);
  (void)under;
}

TEST_F(UiInputTest, AClickNeedsPressAndReleaseInside) {
  Button* b = MakeButton("B", {100, 100}, {100, 100});
  w.Step();
  // The button covers 100 to 200 on both axes. The rows are a press and release inside, a press
  // dragged out, and a press that starts outside and ends inside; the first alone clicks.
  const struct {
    Vec2 down, up;
    int hits;
  } cases[] = {{{150, 150}, {160, 160}, 1}, {{150, 150}, {400, 400}, 0}, {{400, 400}, {150, 150}, 0}};
  for (const auto& c : cases) {
    // The probe keeps counting across the rows, so each row compares against the count before it.
    const int before = probe->hits;
    ui().QueuePointer({K::Down, 0, c.down.x, c.down.y});
    w.Step();
    ui().QueuePointer({K::Up, 0, c.up.x, c.up.y});
    w.Step();
    EXPECT_EQ(probe->hits - before, c.hits);
  }
  // Held down: the button shows pressed and raises its virtual button.
  b->inputButton = "Jump";
  ui().QueuePointer({K::Down, 3, 150, 150});
  w.Step();
  EXPECT_TRUE(b->pressed());
  EXPECT_TRUE(w.input().GetButtonDown("Jump"));
  // No new event is queued for this step, so the virtual button has to stay down for as long as
  // the finger does.
  w.Step();
  EXPECT_TRUE(w.input().GetButton("Jump"));
  // No release is queued for pointer 3. Hiding the button must end the hold by itself, or Jump
  // would stay down.
  b->gameObject()->SetActive(false);  // hiding it lets go
  w.Step();
  EXPECT_FALSE(w.input().GetButton("Jump"));
  EXPECT_FALSE(b->pressed());
}

TEST_F(UiInputTest, ClickHandlersBindByNameFromData) {
  Button* b = MakeButton("B", {0, 0}, {50, 50});
  std::string err;
  // In data a handler is a list of target, type name, method name and then the arguments. The
  // target is the game object here, where the code elsewhere binds the component itself.
  const Value handlers = Value::List({
      Value::List(
          {Value::ObjectRef(probe->gameObject()), Value::String("UiClickProbe"), Value::String("Add"), Value::Int(3)}),
      Value::List({Value::ObjectRef(probe->gameObject()), Value::String(""), Value::String("Hit")}),
  });
  ASSERT_TRUE(TypeRegistry::SetField(*b, "onClick", handlers, err)) << err;
  // An entry with a lone string is refused. The handlers set before it survive, as the click below
  // shows by running both of them.
  EXPECT_FALSE(TypeRegistry::SetField(*b, "onClick", Value::List({Value::List({Value::String("x")})}), err));
  // The automation driver's click request.
  Value result;
  ASSERT_TRUE(TypeRegistry::Call(*b, "Click", {}, result, err)) << err;
  EXPECT_EQ(probe->total, 3);
  EXPECT_EQ(probe->hits, 1);

  // A method name that cannot be found is reported in the log when the button is clicked.
  b->onClick = {{Ref<Object>(probe), "UiClickProbe", "Missing", {}}};
  b->Click();
  EXPECT_TRUE(w.LogContains("Missing"));
}

// Builds its own world in place of the fixture, so the canvas, the button and the probe all come
// from the scene text.
TEST(UiSceneData, AHudLoadsFromSceneDataAndClicks) {
  TestWorld w;
  w.world().sceneManager().RegisterScene("Hud", [](const std::string&, int, std::string& error) {
    return SceneLoader::LoadSceneText(R"({"objects": [
      {"name": "Logic", "components": [{"type": "UiClickProbe"}]},
      {"name": "HUD", "components": [{"type": "Canvas", "sortOrder": 2}], "children": [
        {"name": "Pause", "components": [
          {"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
           "anchoredPosition": [-10, -10], "sizeDelta": [80, 80]},
          {"type": "Image", "sprite": "pause", "color": [1, 1, 1, 0.8]},
          {"type": "Button", "onClick": [[{"ref": "/Logic"}, "UiClickProbe", "Add", 4]]}]}]}]})",
                                      "scenes/Hud.json", "Hud", 0, error);
  });
  ASSERT_TRUE(w.world().sceneManager().LoadSceneNow("Hud"));
  w.Step();
  UiSystem* ui = UiSystem::Current();
  // The button hangs 10 pixels in from the top-right corner and is 80 wide and high. In a 1280 x
  // 720 window it covers x 1190 to 1270 and y 10 to 90, so this is its centre.
  ui->QueuePointer({K::Down, 0, 1230, 50});
  ui->QueuePointer({K::Up, 0, 1230, 50});
  w.Step();
  auto* probe = GameObject::Find("Logic")->GetComponent<UiClickProbe>();
  EXPECT_EQ(probe->total, 4);
}

TEST_F(UiInputTest, SliderClampsRoundsAndFollowsThePointer) {
  GameObject* o = Box("Bar", {100, 100}, {200, 20});
  auto* s = o->AddComponent<Slider>();
  GameObject* fill = w.Create("Fill", o->transform());
  auto* fr = fill->AddComponent<RectTransform>();
  fr->anchorMin = {0, 0};
  fr->anchorMax = {1, 1};
  fr->sizeDelta = {0, 0};
  s->fillRect.Reset(fr);
  s->maxValue = 10;
  s->onValueChanged.push_back({Ref<Object>(probe), "UiClickProbe", "Set", {}});
  // 25 is above the maximum and becomes 10. The handler runs inside SetValue with the clamped
  // number, since there is no step before the check.
  s->SetValue(25);
  EXPECT_EQ(s->value(), 10);
  EXPECT_EQ(probe->value, 10);
  s->wholeNumbers = true;
  s->SetValue(3.4f);
  EXPECT_EQ(s->value(), 3);
  w.Step();
  // The slider shows its value by moving the fill's right anchor: 3 of 10 gives 0.3. The bar is
  // 200 wide from x = 100, so the fill ends at 100 + 0.3 * 200 = 160.
  EXPECT_FLOAT_EQ(fr->anchorMax.x, 0.3f);
  EXPECT_NEAR(fr->screenMax().x, 160.0f, 0.01f);

  // (250 - 100) / 200 is 0.75 of the range; the move to 280 gives 0.9, which is 9. All three
  // events fall in one step, and the last position decides the value.
  ui().QueuePointer({K::Down, 0, 250, 110});  // three quarters along
  ui().QueuePointer({K::Move, 0, 280, 110});
  ui().QueuePointer({K::Up, 0, 280, 110});
  w.Step();
  EXPECT_EQ(s->value(), 9.0f);
  EXPECT_EQ(probe->value, s->value());
}

TEST_F(UiInputTest, StickDragSetsTheInputStickAndShowsEverySource) {
  GameObject* o = Box("Stick", {100, 500}, {120, 120});  // pivot at the top-left corner (100, 500)
  auto* stick = o->AddComponent<TouchStick>();
  stick->radius = 60;
  GameObject* knob = w.Create("Knob", o->transform());
  auto* kr = knob->AddComponent<RectTransform>();
  stick->knob.Reset(kr);
  Button* jump = MakeButton("Jump", {900, 500}, {100, 100});
  jump->inputButton = "Jump";
  w.Step();

  // Two fingers at once: one steers, one presses a button.
  ui().QueuePointer({K::Down, 1, 110, 510});
  // The stick is measured from the pivot and not from where the finger went down: (130 - 100) / 60
  // = 0.5. Measured from the press at 110 it would be a third.
  ui().QueuePointer({K::Move, 1, 130, 500});
  ui().QueuePointer({K::Down, 2, 950, 550});
  w.Step();
  EXPECT_NEAR(w.input().Stick().x, 0.5f, 1e-4f);
  EXPECT_NEAR(w.input().Stick().y, 0.0f, 1e-4f);
  EXPECT_TRUE(w.input().GetButton("Jump"));
  // The knob sits at stick value times radius, 0.5 * 60 = 30.
  EXPECT_NEAR(kr->anchoredPosition.x, 30.0f, 1e-3f);

  // 200 pixels up is more than the radius of 60, so the value stops at 1. The finger has left the
  // box by now and still steers.
  ui().QueuePointer({K::Move, 1, 100, 300});  // far up: clamped to the rim
  w.Step();
  EXPECT_NEAR(w.input().Stick().y, 1.0f, 1e-4f);
  EXPECT_NEAR(stick->GetAxis("Vertical"), 1.0f, 1e-4f);

  // Lifting finger 1 centres the stick. Finger 2 lets go inside Jump, which also counts as a
  // click, hence the one hit.
  ui().QueuePointer({K::Up, 1, 100, 300});
  ui().QueuePointer({K::Up, 2, 950, 550});
  w.Step();
  EXPECT_EQ(w.input().Stick(), glm::vec2(0.0f));
  EXPECT_EQ(probe->hits, 1);

  // Keys drive the same stick; the knob shows it.
  w.input().Queue({InputEvent::Kind::KeyDown, "D"});
  w.Step();
  EXPECT_NEAR(kr->anchoredPosition.x, 60.0f, 1e-3f);
  EXPECT_FALSE(stick->dragging());
}

TEST_F(UiInputTest, TouchPadSendsTheDragOfEachFrame) {
  GameObject* o = Box("Pad", {640, 0}, {640, 720});
  o->AddComponent<TouchPad>()->sensitivity = 0.1f;
  w.Step();
  // Moves within one frame add up: 700 to 750 is 50 pixels and, at sensitivity 0.1, gives 5. From
  // 300 up to 280 is 20 pixels, and the sign flips to give +2.
  ui().QueuePointer({K::Down, 4, 700, 300});
  ui().QueuePointer({K::Move, 4, 730, 290});
  ui().QueuePointer({K::Move, 4, 750, 280});
  w.Step();
  EXPECT_NEAR(w.input().TouchPad().x, 5.0f, 1e-4f);
  EXPECT_NEAR(w.input().TouchPad().y, 2.0f, 1e-4f);  // dragging up looks up
  // Finger 4 is still down but has not moved. The drag belongs to a single frame, so it must read
  // zero again and not keep turning the view.
  w.Step();
  EXPECT_EQ(w.input().TouchPad(), glm::vec2(0.0f));
  // A drag that starts outside the pad does not look.
  ui().QueuePointer({K::Down, 5, 100, 300});
  ui().QueuePointer({K::Move, 5, 800, 300});
  w.Step();
  EXPECT_EQ(w.input().TouchPad(), glm::vec2(0.0f));
}

TEST_F(UiInputTest, GamepadMovesFocusWithinTheTopmostPanel) {
  Button* left = MakeButton("Left", {100, 100}, {100, 50});
  Button* middle = MakeButton("Middle", {300, 100}, {100, 50}, "Add");
  middle->onClick[0].args = {Value::Int(1)};
  Button* right = MakeButton("Right", {500, 100}, {100, 50});
  Button* below = MakeButton("Below", {300, 300}, {100, 50});
  right->interactable = false;
  w.Step();

  Pad("dpright");  // the first press picks the top-left button
  EXPECT_EQ(ui().focused(), left);
  Pad("dpright");
  EXPECT_EQ(ui().focused(), middle);
  // Right is the nearest button that way but takes no presses, and nothing lies beyond it, so
  // focus stays put.
  Pad("dpright");  // the next one is not interactable
  EXPECT_EQ(ui().focused(), middle);
  // The a button clicks whatever has focus, here Middle, which adds 1.
  Pad("a");
  EXPECT_EQ(probe->total, 1);
  Pad("dpdown");
  EXPECT_EQ(ui().focused(), below);
  EXPECT_EQ(below->CurrentTint(), below->highlightedColor);

  // A modal panel covers them: focus moves only among its buttons.
  GameObject* modal = Box("Modal", {0, 0}, {1280, 720});
  Button* ok = w.Create("Ok", modal->transform())->AddComponent<Button>();
  auto* okr = ok->gameObject()->AddComponent<RectTransform>();
  okr->sizeDelta = {100, 50};
  ok->gameObject()->AddComponent<Image>();
  w.Step();
  Pad("dpup");
  EXPECT_EQ(ui().focused(), ok);
  // Left, Middle and Below all lie left of or level with other spots on the screen, yet focus
  // stays on Ok because the covered buttons are out of reach.
  Pad("dpleft");
  EXPECT_EQ(ui().focused(), ok);
}

TEST_F(UiInputTest, APanelOpeningWhileAPadIsInUseFocusesItsFirstButton) {
  Button* menu = MakeButton("Menu", {100, 100}, {100, 50});
  GameObject* panel = Box("Panel", {0, 0}, {1280, 720});
  // First in the hierarchy, though not the top-left one.
  Button* first = MakeButton("First", {500, 300}, {100, 50}, "Hit", panel);
  Button* second = MakeButton("Second", {300, 300}, {100, 50}, "Add", panel);
  second->onClick[0].args = {Value::Int(10)};
  // The panel is closed before the first step, so the first pad press has Menu alone to choose.
  panel->SetActive(false);
  w.Step();
  Pad("dpdown");
  ASSERT_TRUE(ui().padInUse());
  EXPECT_EQ(ui().focused(), menu);

  panel->SetActive(true);
  // A step without any press is enough: opening the panel while a pad is in use moves focus to the
  // first button in the hierarchy, although Second lies further left.
  w.Step();
  EXPECT_EQ(ui().focused(), first);
  EXPECT_EQ(first->CurrentTint(), first->highlightedColor);
  Pad("a");
  EXPECT_EQ(probe->hits, 1);
  EXPECT_EQ(probe->total, 0);
  panel->SetActive(false);  // closing it hands focus back to what it covered
  w.Step();
  EXPECT_EQ(ui().focused(), menu);

  // After a key, no pad is in use: the panel's focus stays hidden, and the
  // first pad press only shows it.
  w.input().Queue({InputEvent::Kind::KeyDown, "Space"});
  w.Step();
  w.input().Queue({InputEvent::Kind::KeyUp, "Space"});
  panel->SetActive(true);
  w.Step();
  EXPECT_FALSE(ui().padInUse());
  EXPECT_EQ(first->CurrentTint(), first->normalColor);
  // This press makes the focus visible again and is used up by that, so the hit count stays at 1.
  // The next one clicks.
  Pad("a");
  EXPECT_EQ(ui().focused(), first);
  EXPECT_EQ(probe->hits, 1);
  Pad("a");
  EXPECT_EQ(probe->hits, 2);
}

TEST_F(UiInputTest, TheRestingMouseHoversAButtonUntilAPadTakesOver) {
  Button* top = MakeButton("Top", {100, 100}, {200, 50});
  Button* below = MakeButton("Below", {100, 200}, {200, 50});
  below->interactable = false;
  w.Step();
  // Reads the colour that was really drawn. Each button is one quad, and quads follow creation
  // order, so Top is quad 0 and Below is quad 1.
  auto drawnTint = [&](Button* b) {
    const auto& quads = ui().drawList().quads;
    return quads[b == top ? 0 : 1].color;
  };
  struct Case {
    const char* where;
    std::optional<Vec2> mouse;
    Color top, below;
  };
  const Case cases[] = {
      {"over the top button", Vec2(150, 120), top->hoverColor, top->disabledColor},
      {"over the one that takes no presses", Vec2(150, 220), top->normalColor, below->disabledColor},
      {"between them", Vec2(150, 170), top->normalColor, below->disabledColor},
      {"off the window or captured", std::nullopt, top->normalColor, below->disabledColor},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    // An empty point stands for no usable mouse, and then nothing is hovered. A button that takes
    // no presses keeps its disabled colour even under the mouse.
    ui().SetMousePoint(c.mouse);
    w.Step();
    EXPECT_EQ(drawnTint(top), c.top);
    EXPECT_EQ(drawnTint(below), c.below);
  }
  // Held down, the press shows over the hover.
  ui().SetMousePoint(Vec2(150, 120));
  ui().QueuePointer({K::Down, 0, 150, 120});
  w.Step();
  EXPECT_EQ(top->CurrentTint(), top->pressedColor);
  ui().QueuePointer({K::Up, 0, 150, 120});
  w.Step();
  EXPECT_EQ(top->CurrentTint(), top->hoverColor);
  // A pad press hands the screen to focus; a mouse that is let go (a panel
  // opens) leaves it so, and only the mouse moving takes it back.
  ui().SetMousePoint(std::nullopt);
  Pad("dpdown");
  // The mouse comes back at the very point it had before, which does not count as moving, so the
  // pad's highlight stays.
  ui().SetMousePoint(Vec2(150, 120));
  w.Step();
  EXPECT_EQ(ui().hovered(), nullptr);
  EXPECT_EQ(top->CurrentTint(), top->highlightedColor);
  // One pixel of movement is enough to return the button to its hover colour.
  ui().SetMousePoint(Vec2(151, 120));
  w.Step();
  EXPECT_EQ(top->CurrentTint(), top->hoverColor);
}

TEST_F(UiInputTest, MinimapMarkersFadeInAndOut) {
  GameObject* o = Box("Map", {0, 0}, {100, 100});
  auto* map = o->AddComponent<Minimap>();
  // The map is 100 pixels wide and shows 40 units from its centre to its edge, so one unit is 50 /
  // 40 = 1.25 pixels.
  map->range = 40;
  map->fadeDuration = 0.5f;
  GameObject* hero = w.Create("Hero");
  map->SetTarget(hero->transform());
  GameObject* guard = w.Create("Guard");
  guard->transform()->SetPosition({10, 0, 20});
  auto* marker = guard->AddComponent<MinimapMarker>();
  w.Step();
  ASSERT_EQ(map->dots().size(), 1u);
  // The dot is listed from its first step but has barely begun to fade in.
  EXPECT_LT(map->dots()[0].alpha, 0.1f);
  w.StepSeconds(0.6);
  EXPECT_FLOAT_EQ(map->dots()[0].alpha, 1.0f);
  // The guard is 10 to the right and 20 ahead: x = 50 + 10 * 1.25 = 62.5 and y = 50 + 20 * 1.25 =
  // 75. Map y runs up.
  EXPECT_NEAR(map->MapPoint(guard->transform()->position()).x, 62.5f, 1e-3f);
  EXPECT_NEAR(map->MapPoint(guard->transform()->position()).y, 75.0f, 1e-3f);
  // The map turns with its target. The guard is now 10 ahead and 20 to the left, so x = 50 - 25 =
  // 25 and y = 50 + 12.5 = 62.5.
  hero->transform()->SetEulerAngles({0, 90, 0});  // facing +X: the guard is now ahead-left
  EXPECT_NEAR(map->MapPoint(guard->transform()->position()).x, 25.0f, 1e-3f);
  EXPECT_NEAR(map->MapPoint(guard->transform()->position()).y, 62.5f, 1e-3f);

  // The dot outlives its marker: the map keeps it, flagged as leaving, until the fade ends. After
  // 0.25 of 0.5 seconds it is half gone.
  marker->Remove();
  w.StepSeconds(0.25);
  ASSERT_EQ(map->dots().size(), 1u);
  EXPECT_TRUE(map->dots()[0].leaving);
  EXPECT_NEAR(map->dots()[0].alpha, 0.5f, 0.05f);
  w.StepSeconds(0.3);
  EXPECT_TRUE(map->dots().empty());
}

TEST_F(UiInputTest, OffscreenMarkerPointsFromTheEdgeAndFadesOut) {
  GameObject* cam = w.Create("Camera");
  cam->tag = "MainCamera";
  cam->AddComponent<Camera>();
  GameObject* guard = w.Create("Guard");
  auto* marker = guard->AddComponent<OffscreenMarker>();
  // Without an offset the marker points at the guard's own position, which keeps the expected
  // numbers simple.
  marker->offset = Vec3(0);
  marker->fadeDuration = 0.5f;
  // Markers stop 40 pixels short of the window's edge: 1280 - 40 = 1240 on the right and 720 - 40
  // = 680 at the bottom. The angle runs clockwise from straight up, so right is 90 and left is
  // -90.
  const struct {
    Vec3 position;
    bool offScreen;
    Vec2 where;  // window pixels; NaN x: not drawn
    float angle;
  } cases[] = {
      {{0, 0, 10}, false, {NAN, 0}, 0},
      {{100, 0, 10}, true, {1240, 360}, 90},  // far right: on the right edge, pointing right
      {{0, 0, -10}, true, {640, 680}, 180},   // behind: at the bottom, pointing down
      {{-100, 0, 10}, true, {40, 360}, -90},
  };
  // Lets the fade-in finish first, so the cases below depend on position alone.
  w.StepSeconds(0.6);
  for (const auto& c : cases) {
    guard->transform()->SetPosition(c.position);
    w.Step();
    EXPECT_EQ(marker->offScreen(), c.offScreen);
    EXPECT_EQ(marker->visible(), !std::isnan(c.where.x));
    if (!marker->visible()) continue;
    EXPECT_NEAR(marker->screenPosition().x, c.where.x, 0.5f);
    EXPECT_NEAR(marker->screenPosition().y, c.where.y, 0.5f);
    EXPECT_NEAR(marker->screenAngle(), c.angle, 0.01f);
    // Markers draw under the canvases.
    ASSERT_FALSE(ui().drawList().quads.empty());
    EXPECT_EQ(ui().drawList().quads[0].rotation, c.angle);
  }
  // A full-screen story view hides every overlay, and play brings them back.
  UiOverlay::SetHidden(true);
  w.Step();
  EXPECT_FALSE(marker->visible());
  EXPECT_TRUE(ui().drawList().quads.empty());
  UiOverlay::SetHidden(false);
  w.Step();
  EXPECT_TRUE(marker->visible());
  // A disabled marker keeps drawing while it fades: half gone after 0.25 of 0.5 seconds, and off
  // the overlay list once the fade is over.
  marker->SetEnabled(false);
  w.StepSeconds(0.25);
  EXPECT_TRUE(marker->visible());
  EXPECT_NEAR(marker->alpha(), 0.5f, 0.05f);
  w.StepSeconds(0.3);
  EXPECT_FALSE(marker->visible());
  EXPECT_TRUE(std::find(UiOverlay::Listed().begin(), UiOverlay::Listed().end(), marker) == UiOverlay::Listed().end());
}

}  // namespace
}  // namespace kage
