/*
 * Checks where UI boxes land on screen, what the draw list holds, how text is measured and
 * wrapped, and how tweens move objects over time. Tests set fields on a RectTransform or a
 * component, step the world so that layout and drawing run, and then read the results. Three kinds
 * of position meet here: anchored offsets in canvas units with y up, screenMin and screenMax in
 * window pixels with y down, and worldPivot in window pixels with y up. The tween tests reuse the
 * layout fixture, because a move on a canvas depends on the screen size.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/type_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/tween.h"
#include "engine/ui/ui_font.h"
#include "engine/ui/ui_icon_atlas.h"
#include "engine/ui/ui_system.h"
#include "fixtures/test_world.h"

namespace kage {
namespace {

using test::TestWorld;

// Receives tween callbacks. Both methods raise calls, so a handler that fires twice shows up, and
// last keeps the argument that was passed along.
class UiCompletionProbe : public Behaviour {
 public:
  int calls = 0;
  int last = 0;
  void Done() { ++calls; }
  void DoneWith(int v) {
    ++calls;
    last = v;
  }
};

// Tweens name their handler by these strings, so they must match what the tests pass to
// onComplete.
KAGE_REGISTER(UiCompletionProbe, Behaviour) {
  t.Method("Done", &UiCompletionProbe::Done);
  t.Method("DoneWith", &UiCompletionProbe::DoneWith);
}

struct UiLayoutTest : ::testing::Test {
  TestWorld w;
  GameObject* canvas = nullptr;

  void SetUp() override {
    canvas = w.Create("Canvas");
    canvas->AddComponent<Canvas>();
  }
  UiSystem& ui() { return *UiSystem::Current(); }

  // Anchors and pivot are fractions from the lower-left corner, and pos and size are canvas units
  // with y up. A null parent means the canvas. Where the anchors span the parent, size is added to
  // that span, so a negative size leaves a margin.
  RectTransform* Box(const std::string& name, Transform* parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 pos,
                     Vec2 size) {
    GameObject* o = w.Create(name, parent ? parent : canvas->transform());
    auto* r = o->AddComponent<RectTransform>();
    r->anchorMin = anchorMin;
    r->anchorMax = anchorMax;
    r->pivot = pivot;
    r->anchoredPosition = pos;
    r->sizeDelta = size;
    return r;
  }
};

// min is the top-left corner and max the bottom-right one, because window y runs down.
void ExpectRect(const RectTransform* r, Vec2 min, Vec2 max) {
  EXPECT_NEAR(r->screenMin().x, min.x, 0.01f);
  EXPECT_NEAR(r->screenMin().y, min.y, 0.01f);
  EXPECT_NEAR(r->screenMax().x, max.x, 0.01f);
  EXPECT_NEAR(r->screenMax().y, max.y, 0.01f);
}

TEST_F(UiLayoutTest, AnchorsAndPivotsFollowTheScreenSize) {
  // Anchored at the lower right: the right edge is 1280 - 10 = 1270 and the bottom 720 - 20 = 700,
  // so a 100 x 50 box starts at (1170, 650).
  RectTransform* corner = Box("Corner", nullptr, {1, 0}, {1, 0}, {1, 0}, {-10, 20}, {100, 50});
  RectTransform* stretch = Box("Stretch", nullptr, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20});
  RectTransform* panel = Box("Panel", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100});
  // The panel covers x 540 to 740 and y 310 to 410 in the reference window. The child hangs 5 in
  // from its top-left corner, at (545, 315).
  RectTransform* child = Box("Child", panel->transform(), {0, 1}, {0, 1}, {0, 1}, {5, -5}, {20, 10});

  struct Case {
    int w, h;
    Vec2 cornerMin, cornerMax, stretchMin, stretchMax, childMin, childMax;
  };
  // The reference size is 1280 x 720. In the 1920 x 720 row the scale stays 1 and the panel's
  // centre moves to x = 960, so the child starts at 860 + 5 = 865.
  const Case cases[] = {
      {1280, 720, {1170, 650}, {1270, 700}, {10, 10}, {1270, 710}, {545, 315}, {565, 325}},
      // Twice the reference: everything doubles.
      {2560, 1440, {2340, 1300}, {2540, 1400}, {20, 20}, {2540, 1420}, {1090, 630}, {1130, 650}},
      // Wider than the reference: height decides the scale, the canvas widens.
      {1920, 720, {1810, 650}, {1910, 700}, {10, 10}, {1910, 710}, {865, 315}, {885, 325}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    ui().SetScreenSize(c.w, c.h);
    w.Step();
    ExpectRect(corner, c.cornerMin, c.cornerMax);
    ExpectRect(stretch, c.stretchMin, c.stretchMax);
    ExpectRect(child, c.childMin, c.childMax);
  }
  EXPECT_EQ(ui().screenSize(), Vec2(1920, 720));
}

TEST_F(UiLayoutTest, TransformScaleRotationAndOffsetApplyToTheSubtree) {
  RectTransform* panel = Box("Panel", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100});
  RectTransform* child = Box("Child", panel->transform(), {0, 1}, {0, 1}, {0, 1}, {5, -5}, {20, 10});
  // Scale works about the pivot: the centre stays at (640, 360) while 200 x 100 grows to 400 x
  // 200. The child's inset doubles too, from 5 to 10, which puts it at (450, 270).
  panel->transform()->SetLocalScale({2, 2, 1});
  w.Step();
  ExpectRect(panel, {440, 260}, {840, 460});
  ExpectRect(child, {450, 270}, {490, 290});

  panel->transform()->SetLocalScale({1, 1, 1});
  panel->transform()->SetLocalPosition({100, 50, 0});  // the offset tweens move
  w.Step();
  ExpectRect(panel, {640, 260}, {840, 360});
  // The pivot is given with y up, so 50 up from the middle reads 360 + 50 = 410, while the window
  // rectangle above moved to smaller y values.
  EXPECT_EQ(panel->worldPivot(), Vec2(740, 410));

  panel->transform()->SetLocalPosition({0, 0, 0});
  // After a quarter turn the 200 x 100 panel takes up 100 x 200 around the same centre. screenMin
  // and screenMax give the box around the turned shape.
  panel->transform()->SetLocalEulerAngles({0, 0, 90});
  w.Step();
  ExpectRect(panel, {590, 260}, {690, 460});
  EXPECT_NEAR(child->screenRotation(), 90.0f, 1e-3f);
  // This point is inside the turned panel alone and the next one inside the unturned panel alone,
  // so the pair proves that the hit test follows the rotation.
  EXPECT_TRUE(panel->ContainsScreenPoint({640, 270}));
  EXPECT_FALSE(panel->ContainsScreenPoint({560, 360}));
}

TEST_F(UiLayoutTest, DrawListHoldsImagesTextAndButtonTintsInOrder) {
  // 10 up from the window's bottom and 40 high gives y from 720 - 50 = 670 to 710.
  RectTransform* back = Box("Back", nullptr, {0, 0}, {0, 0}, {0, 0}, {10, 10}, {100, 40});
  auto* image = back->gameObject()->AddComponent<Image>();
  image->color = {0.2f, 0.4f, 0.6f, 1.0f};
  RectTransform* label = Box("Label", back->transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  auto* text = label->gameObject()->AddComponent<Text>();
  text->text = "Hi";
  GameObject* hidden = Box("Hidden", nullptr, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0})->gameObject();
  hidden->AddComponent<Image>();
  hidden->SetActive(false);
  w.Step();

  const auto& quads = ui().drawList().quads;
  ASSERT_EQ(quads.size(), 3u);  // the panel, then two letters; the inactive image is not drawn
  // An image without a picture is a plain coloured quad and has no texture.
  EXPECT_EQ(quads[0].texture, nullptr);
  EXPECT_EQ(quads[0].min, Vec2(10, 670));
  EXPECT_EQ(quads[0].max, Vec2(110, 710));
  EXPECT_EQ(quads[0].color, image->color);
  for (size_t k = 1; k < 3; ++k) {
    // Compares addresses: letters must draw from the default font's own texture.
    EXPECT_EQ(quads[k].texture, &UiFont::Default().texture());
    EXPECT_GE(quads[k].min.x, 10.0f);
    EXPECT_LE(quads[k].max.y, 710.0f);
  }

  auto* button = back->gameObject()->AddComponent<Button>();
  button->interactable = false;
  w.Step();
  // The image's alpha is 1, so the disabled tint's alpha comes through unchanged.
  EXPECT_FLOAT_EQ(ui().drawList().quads[0].color.a, button->disabledColor.a);

  // Pictures come from the icon atlas; the button re-skins its image.
  const UiIconAtlas& atlas = UiIconAtlas::Default();
  ASSERT_TRUE(atlas.loaded());
  Vec2 swordMin, swordMax, bowMin, bowMax;
  ASSERT_TRUE(atlas.Find("sword", swordMin, swordMax));
  ASSERT_TRUE(atlas.Find("bow", bowMin, bowMax));
  image->sprite = "sword";
  w.Step();
  EXPECT_EQ(ui().drawList().quads[0].texture, &atlas.texture());
  EXPECT_EQ(ui().drawList().quads[0].uvMin, swordMin);
  // The image still names the sword, but the button's picture wins when both are set.
  button->sprite = "bow";
  w.Step();
  EXPECT_EQ(ui().drawList().quads[0].uvMax, bowMax);
  for (const char* name :
       {"shuriken", "fist", "foot", "jump", "climb", "health", "pause", "map", "star", "lock", "arrow"})
    EXPECT_TRUE(atlas.Find(name, swordMin, swordMax)) << name;
}

TEST_F(UiLayoutTest, NineSlicedPictureKeepsItsCornersAndStretchesTheRest) {
  const UiIconAtlas& atlas = UiIconAtlas::Default();
  ASSERT_TRUE(atlas.loaded());
  Vec2 uvMin, uvMax;
  ASSERT_TRUE(atlas.Find("rounded", uvMin, uvMax));
  // The size of one atlas pixel in texture coordinates, used to turn border widths into expected
  // coordinates.
  const Vec2 texel = Vec2(1.0f) / Vec2(atlas.texture().width, atlas.texture().height);
  const Vec4 border{14, 10, 6, 12};  // left, bottom, right, top
  struct Case {
    const char* what;
    Vec2 screen;
    Vec2 size;
    Vec4 border;
    float borderScale;
    float fill;
    // Window pixels: piece widths left to right, heights top to bottom.
    std::vector<float> columns, rows;
  };
  // In the first row the middle gets what the borders leave: 200 - 14 - 6 = 180 and 60 - 12 - 10 =
  // 38. Where two borders of 14 exceed a box of 20, they shrink to 10 each and no middle is left.
  // Half fill shortens the box to 100, and the middle gives up the length, 100 - 14 - 6 = 80, so
  // the ends keep their shape.
  const Case cases[] = {
      {"wide box", {1280, 720}, {200, 60}, border, 1, 1, {14, 180, 6}, {12, 38, 10}},
      {"bigger corners", {1280, 720}, {200, 60}, border, 2, 1, {28, 160, 12}, {24, 16, 20}},
      {"canvas at twice the size", {2560, 1440}, {200, 60}, border, 1, 1, {28, 360, 12}, {24, 76, 20}},
      {"box smaller than its corners", {1280, 720}, {20, 20}, Vec4(14), 1, 1, {10, 10}, {10, 10}},
      {"half-filled bar", {1280, 720}, {200, 60}, border, 1, 0.5f, {14, 80, 6}, {12, 38, 10}},
  };
  RectTransform* r = Box("Plate", nullptr, {0, 0}, {0, 0}, {0, 0}, {10, 10}, {0, 0});
  auto* image = r->gameObject()->AddComponent<Image>();
  image->sprite = "rounded";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui().SetScreenSize(static_cast<int>(c.screen.x), static_cast<int>(c.screen.y));
    r->sizeDelta = c.size;
    image->border = c.border;
    image->borderScale = c.borderScale;
    image->fillAmount = c.fill;
    w.Step();
    const auto& quads = ui().drawList().quads;
    // Nine pieces as a rule, but four for the small box: pieces without any size are not drawn.
    ASSERT_EQ(quads.size(), c.columns.size() * c.rows.size());
    // Pieces run left to right, bottom row first, and tile the box from its lower-left corner.
    const float scale = c.screen.x / 1280.0f;
    // The box sits 10 canvas units from the left and the bottom; window y runs down, so its lower
    // edge is the screen height minus that.
    Vec2 corner(10 * scale, c.screen.y - 10 * scale);
    size_t k = 0;
    // rows lists heights from top to bottom and the quads start at the bottom, so this walks
    // backwards. Testing before the decrement lets the unsigned index stop after row 0.
    for (size_t row = c.rows.size(); row-- > 0;) {
      float x = corner.x;
      for (float width : c.columns) {
        const UiQuad& q = quads[k++];
        EXPECT_NEAR(q.min.x, x, 1e-3f);
        EXPECT_NEAR(q.max.y, corner.y, 1e-3f);
        EXPECT_NEAR(q.max.x - q.min.x, width, 1e-3f);
        EXPECT_NEAR(q.max.y - q.min.y, c.rows[row], 1e-3f);
        x += width;
      }
      corner.y -= c.rows[row];
    }
    // The top-left corner shows exactly the picture's top-left border pixels, whatever its size.
    const UiQuad& topLeft = quads[(c.rows.size() - 1) * c.columns.size()];
    EXPECT_EQ(topLeft.texture, &atlas.texture());
    EXPECT_NEAR(topLeft.uvMin.x, uvMin.x, 1e-6f);
    EXPECT_NEAR(topLeft.uvMin.y, uvMin.y, 1e-6f);
    // Uses the plain border, without borderScale or the screen scale: those change the size on
    // screen but not which pixels of the picture are shown.
    EXPECT_NEAR(topLeft.uvMax.x, uvMin.x + c.border.x * texel.x, 1e-6f);
    EXPECT_NEAR(topLeft.uvMax.y, uvMin.y + c.border.w * texel.y, 1e-6f);
  }
  // No borders: the picture stretches whole, as before.
  image->border = Vec4(0.0f);
  image->fillAmount = 1.0f;
  w.Step();
  ASSERT_EQ(ui().drawList().quads.size(), 1u);
  EXPECT_EQ(ui().drawList().quads[0].uvMax, uvMax);
}

TEST_F(UiLayoutTest, TextMeasuresWrapsAndAligns) {
  const UiFont& font = UiFont::Default();
  ASSERT_TRUE(font.loaded());
  const float hello = font.Measure("Hello", 24).x;
  EXPECT_GT(hello, 40.0f);
  EXPECT_NEAR(font.Measure("Hello", 48).x, 2 * hello, 0.01f);
  EXPECT_NEAR(font.Measure("a\nb", 20).y, 2 * font.LineHeight(20), 1e-3f);

  const float twoWords = font.Measure("one two", 20).x;
  // One unit of slack lets two words fit but not three. The space at the break belongs to neither
  // line.
  auto lines = font.Lines("one two three", 20, twoWords + 1);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], U"one two");
  EXPECT_EQ(lines[1], U"three");
  // A word longer than the box breaks between letters.
  const float narrow = font.Measure("abc", 20).x + 0.5f;
  const auto broken = font.Lines("abcdefghij", 20, narrow);
  std::u32string joined;
  for (const auto& l : broken) {
    EXPECT_LE(font.Width(l, 20), narrow);
    joined += l;
  }
  EXPECT_GE(broken.size(), 3u);
  // Joining the pieces gives the word back, so breaking it loses and repeats no letter.
  EXPECT_EQ(joined, U"abcdefghij");
  // The first two bytes form one character. The last byte starts a sequence that never ends and
  // decodes to a question mark.
  EXPECT_EQ(UiFont::Decode("\xC3\xA9t\xC3"), U"\u00E9t?");

  // In the window the box covers x 0 to 200 and y 620 to 720, so its centre is (100, 670).
  RectTransform* box = Box("Box", nullptr, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {200, 100});
  auto* text = box->gameObject()->AddComponent<Text>();
  text->text = "Mid";
  struct Case {
    TextAnchor anchor;
    float centerX, centerY;  // expected centre of the letters, window pixels; NaN: not checked
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {TextAnchor::MiddleCenter, 100, 670}, {TextAnchor::UpperLeft, nan, nan}, {TextAnchor::LowerRight, nan, nan}};
  for (const Case& c : cases) {
    text->alignment = c.anchor;
    w.Step();
    const auto& q = ui().drawList().quads;
    ASSERT_EQ(q.size(), 3u);
    // Letters are drawn in reading order, so the first and last quads bound the line from left to
    // right. Heights differ per letter, so top and bottom need a look at all of them.
    const float left = q.front().min.x, right = q.back().max.x;
    float top = q[0].min.y, bottom = q[0].max.y;
    for (const auto& g : q) top = std::min(top, g.min.y), bottom = std::max(bottom, g.max.y);
    if (c.anchor == TextAnchor::MiddleCenter) {
      EXPECT_NEAR((left + right) / 2, c.centerX, 2.0f);
      EXPECT_NEAR((top + bottom) / 2, c.centerY, 4.0f);
    } else if (c.anchor == TextAnchor::UpperLeft) {
      EXPECT_LT(left, 4.0f);
      EXPECT_LT(top, 620.0f + 10.0f);
    } else {
      EXPECT_GT(right, 196.0f);
      EXPECT_LE(right, 200.5f);
      EXPECT_GT(bottom, 712.0f);
    }
  }

  text->text = "A rather long line that cannot fit";
  text->fontSize = 40;
  text->bestFit = true;
  w.Step();
  // Best fit lowers the size in use and leaves fontSize as the upper limit; the text at that size
  // must stay inside the 200 x 100 box.
  EXPECT_LT(text->EffectiveSize(), 40.0f);
  const Vec2 fit = text->PreferredSize();
  EXPECT_LE(fit.x, 200.0f);
  EXPECT_LE(fit.y, 100.0f);
}

// ---- tweens -----------------------------------------------------------------

struct UiTweenTest : UiLayoutTest {};

TEST_F(UiTweenTest, MoveToReachesItsEndOnTimeAndCallsItsHandlerOnce) {
  GameObject* cube = w.Create("Cube");
  auto* probe = cube->AddComponent<UiCompletionProbe>();
  cube->transform()->SetPosition({0, 1, 2});
  // Moves along X alone, so y and z keep their values of 1 and 2. The options are chained onto the
  // tween after it is created.
  Tween::MoveTo(cube, TweenAxis::X, 10.0f, 1.0f).ease(Ease::Linear).onComplete(cube, "DoneWith", {Value::Int(7)});
  w.StepSeconds(0.5);
  EXPECT_NEAR(cube->transform()->position().x, 5.0f, 0.2f);
  EXPECT_FLOAT_EQ(cube->transform()->position().y, 1.0f);
  EXPECT_EQ(probe->calls, 0);
  w.StepSeconds(0.6);
  // An exact comparison: a tween that runs out lands on its target itself and not merely near it,
  // although 1.1 seconds overshoot its length.
  EXPECT_EQ(cube->transform()->position(), Vec3(10, 1, 2));
  EXPECT_EQ(probe->calls, 1);
  EXPECT_EQ(probe->last, 7);
  // The extra second shows that a finished tween neither runs on nor calls its handler again.
  w.StepSeconds(1.0);
  EXPECT_EQ(probe->calls, 1);
  EXPECT_FALSE(Tween::IsTweening(cube));
}

TEST_F(UiTweenTest, DefaultEaseIsExponentialOutAndNamesParse) {
  GameObject* cube = w.Create("Cube");
  Tween::MoveTo(cube, Vec3(100, 0, 0), 1.0f);
  w.StepSeconds(0.5);
  // No ease is set on the tween, so this pins the default. At half time it is 1 - 2^-5 = 0.96875,
  // which puts the cube near 96.9 of 100.
  EXPECT_NEAR(cube->transform()->position().x, 100 * EvaluateEase(Ease::OutExpo, 0.5f), 1.5f);
  EXPECT_NEAR(EvaluateEase(Ease::OutExpo, 0.5f), 0.96875f, 1e-4f);
  for (float t : {0.0f, 1.0f}) EXPECT_FLOAT_EQ(EvaluateEase(Ease::InOutBounce, t), t);
  EXPECT_EQ(ParseEase("easeOutBounce"), Ease::OutBounce);
  EXPECT_EQ(ParseEase("EaseInOutQuad"), Ease::InOutQuad);
  EXPECT_EQ(ParseEase("exponentialOut"), Ease::OutExpo);
  EXPECT_EQ(ParseEase("linear"), Ease::Linear);
  // An unknown name gives an empty result and not some default curve.
  EXPECT_FALSE(ParseEase("wobbly"));
}

TEST_F(UiTweenTest, DelayAndTimeScaleAgainstRealTime) {
  Time::timeScale = 0.5f;
  GameObject* game = w.Create("Game");
  GameObject* real = w.Create("Real");
  GameObject* late = w.Create("Late");
  // At time scale 0.5 one real second is half a second of game time, so a growth from 1 to 3 is
  // halfway, at 2. The other two tweens ignore the scale.
  Tween::ScaleTo(game, Vec3(3), 1.0f).ease("linear");
  // A full turn ends in the rotation it began with, so it has to be an amount to turn by; as a
  // target it would mean no movement at all.
  Tween::RotateBy(real, Vec3(0, 0, 360), 2.0f).ease(Ease::Linear).ignoreTimeScale();
  // The delay runs in real time too: the move starts at 1.0 and ends at 1.5 seconds. The first
  // check falls right at the start, hence its wider tolerance.
  Tween::MoveTo(late, Vec3(0, 4, 0), 0.5f).delay(1.0f).ease(Ease::Linear).ignoreTimeScale();
  w.StepSeconds(1.0);
  EXPECT_NEAR(game->transform()->localScale().x, 2.0f, 0.05f);  // half a second of game time
  EXPECT_NEAR(math::Angle(real->transform()->localRotation(), math::Euler(0, 0, 180)), 0.0f, 2.0f);
  EXPECT_NEAR(late->transform()->position().y, 0.0f, 0.15f);
  w.StepSeconds(1.05);
  EXPECT_EQ(game->transform()->localScale(), Vec3(3));
  // This Quat lists w first, so these numbers mean no rotation.
  EXPECT_NEAR(math::Angle(real->transform()->localRotation(), Quat(1, 0, 0, 0)), 0.0f, 0.05f);
  EXPECT_FALSE(Tween::IsTweening(real));
  EXPECT_EQ(late->transform()->position(), Vec3(0, 4, 0));
}

TEST_F(UiTweenTest, MoveFromOnACanvasUsesScreenPixelsAndEndsInPlace) {
  RectTransform* dialog = Box("Dialog", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 200});
  auto* probe = dialog->gameObject()->AddComponent<UiCompletionProbe>();
  ui().SetScreenSize(2560, 1440);
  w.Step();
  ASSERT_EQ(dialog->worldPivot(), Vec2(1280, 720));
  // Drops in from the top edge: it starts there at once.
  Tween::MoveFrom(dialog->gameObject(), TweenAxis::Y, 1440.0f, 2.0f).onComplete(probe, "Done");
  w.Step();
  EXPECT_GT(dialog->worldPivot().y, 1000.0f);
  EXPECT_FLOAT_EQ(dialog->worldPivot().x, 1280.0f);
  w.StepSeconds(2.0);
  EXPECT_EQ(dialog->worldPivot(), Vec2(1280, 720));
  EXPECT_EQ(dialog->transform()->localPosition(), Vec3(0));
  EXPECT_EQ(probe->calls, 1);

  // Out to twice the screen width, in canvas offset units (half the pixels at this size).
  Tween::MoveTo(dialog->gameObject(), TweenAxis::X, -2 * 2560.0f, 1.25f);
  w.StepSeconds(1.3);
  EXPECT_NEAR(dialog->worldPivot().x, -5120.0f, 0.5f);
  // The pivot travels from 1280 to -5120, which is 6400 pixels. At twice the reference size one
  // canvas unit is two pixels, so the offset is -3200.
  EXPECT_NEAR(dialog->transform()->localPosition().x, -(5120.0f + 1280.0f) / 2, 0.5f);

  // A new move takes over a running one.
  dialog->transform()->SetLocalPosition(Vec3(0));
  Tween::MoveFrom(dialog->gameObject(), TweenAxis::X, 0.0f, 2.0f);
  w.StepSeconds(0.2);
  // MoveFrom takes the current place as its end. Without this reset the second move would finish
  // at the spot where the first was interrupted.
  dialog->transform()->SetLocalPosition(Vec3(0));  // as a panel shown again does
  Tween::MoveFrom(dialog->gameObject(), TweenAxis::X, 2560.0f, 2.0f);
  w.StepSeconds(2.1);
  EXPECT_EQ(dialog->worldPivot(), Vec2(1280, 720));
}

}  // namespace
}  // namespace kage
