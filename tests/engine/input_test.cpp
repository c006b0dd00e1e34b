/*
 * Feeds hand-built events to an InputSystem and checks what each frame then reports. The usual
 * path is Queue, then BeginFrame, then queries such as GetButtonDown, Stick or TouchPad, which
 * answer for the frame just begun. Bindings sit between the two: they turn keys and pad controls
 * into virtual buttons, stick directions and look motion, so several tests swap or parse bindings
 * before queueing. The facade test goes through the static pointer Input::current, which is shared
 * by the whole process and has to be cleared again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"

namespace kage {
namespace {

using Kind = InputEvent::Kind;

// For on/off controls, so x and y stay zero. The source matters even here, because a button held
// from two sources needs a release from both.
InputEvent Ev(Kind kind, std::string name, int source = kSourceScreen) { return {kind, std::move(name), 0, 0, source}; }
// The name is needed only where it carries extra meaning: "left" or "right" for a pad stick, or
// the pointer-free marker for mouse motion.
InputEvent Motion(Kind kind, float x, float y, int source = kSourceScreen, std::string name = "") {
  return {kind, std::move(name), x, y, source};
}

// One component of a unit vector at 45 degrees: 0.7071 squared, taken twice, gives 1.
constexpr float kDiag = 0.70710678f;

// Compares with a small tolerance, since clamping to the unit disc takes a root and a division
// that rarely land on exact floats.
void ExpectVec(glm::vec2 actual, glm::vec2 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-5f);
  EXPECT_NEAR(actual.y, expected.y, 1e-5f);
}

// The defaulted equality lets one EXPECT_EQ compare all three flags, so a stray down or up fails
// along with a wrong held.
struct State {
  bool held, down, up;
  bool operator==(const State&) const = default;
};

// One name space of on/off controls, so each frame rule is checked for all three.
struct Space {
  const char* label;
  Kind downKind, upKind;
  std::string name;
  // Pointers to member functions let Read ask the same three questions in whichever name space a
  // table row stands for.
  bool (InputSystem::*held)(std::string_view) const;
  bool (InputSystem::*down)(std::string_view) const;
  bool (InputSystem::*up)(std::string_view) const;
};

const Space kSpaces[] = {
    {"button", Kind::ButtonDown, Kind::ButtonUp, "Punch", &InputSystem::GetButton, &InputSystem::GetButtonDown,
     &InputSystem::GetButtonUp},
    {"key", Kind::KeyDown, Kind::KeyUp, "E", &InputSystem::GetKey, &InputSystem::GetKeyDown, &InputSystem::GetKeyUp},
    {"pad", Kind::PadButtonDown, Kind::PadButtonUp, "dpleft", &InputSystem::GetPadButton,
     &InputSystem::GetPadButtonDown, &InputSystem::GetPadButtonUp},
};

// The order held, down, up has to match the fields of State, as the braces fill them by position.
State Read(const InputSystem& in, const Space& s) {
  return {(in.*s.held)(s.name), (in.*s.down)(s.name), (in.*s.up)(s.name)};
}

TEST(InputFrames, PressHoldReleaseAcrossFrames) {
  for (const auto& s : kSpaces) {
    SCOPED_TRACE(s.label);
    InputSystem in;
    in.Queue(Ev(s.downKind, s.name));
    in.BeginFrame();
    // In the frame of a press, held and down are both true; the next frame keeps held and drops
    // down. A release mirrors this, with up true for a single frame while held is already false.
    EXPECT_EQ(Read(in, s), (State{true, true, false}));
    in.BeginFrame();
    EXPECT_EQ(Read(in, s), (State{true, false, false}));
    in.Queue(Ev(s.upKind, s.name));
    in.BeginFrame();
    EXPECT_EQ(Read(in, s), (State{false, false, true}));
    in.BeginFrame();
    EXPECT_EQ(Read(in, s), (State{false, false, false}));
  }
}

TEST(InputFrames, TapsWithinOneFrameAreNeverLost) {
  for (const auto& s : kSpaces) {
    SCOPED_TRACE(s.label);
    InputSystem in;
    // Two full taps queued before one frame: each transition gets its own frame.
    for (int i = 0; i < 2; ++i) {
      in.Queue(Ev(s.downKind, s.name));
      in.Queue(Ev(s.upKind, s.name));
    }
    // Four queued transitions take four frames, and the fifth shows that nothing is left over.
    // Were a press and its release applied together, a game polling once a frame could miss the
    // tap.
    const State expected[] = {
        {true, true, false}, {false, false, true}, {true, true, false}, {false, false, true}, {false, false, false}};
    for (const auto& e : expected) {
      in.BeginFrame();
      EXPECT_EQ(Read(in, s), e);
    }
  }
}

TEST(InputFrames, KeysAndButtonsAreSeparateButBoundKeysRaiseButtons) {
  InputSystem in;
  // The names are swapped on purpose: "Jump" is a button name sent as a key, and "E" is a key name
  // sent as a button. Neither may leak into the other name space.
  in.Queue(Ev(Kind::KeyDown, "Jump"));
  in.Queue(Ev(Kind::ButtonDown, "E"));
  in.BeginFrame();
  EXPECT_FALSE(in.GetButton("Jump"));
  EXPECT_FALSE(in.GetKey("E"));

  // Bindings work in one direction. The Space key raises the button Jump in the same frame, but no
  // button called "Space" comes into being.
  in.Queue(Ev(Kind::KeyDown, "Space", kSourceKeyboard));
  in.BeginFrame();
  EXPECT_TRUE(in.GetKeyDown("Space"));
  EXPECT_TRUE(in.GetButtonDown("Jump"));
  EXPECT_FALSE(in.GetButton("Space"));
}

TEST(InputFrames, ButtonStaysHeldUntilEveryHolderLetsGo) {
  const InputEvent key = Ev(Kind::KeyDown, "Space", kSourceKeyboard);
  const InputEvent screen = Ev(Kind::ButtonDown, "Jump");
  const InputEvent pad = Ev(Kind::PadButtonDown, "a", kSourceGamepad);
  // All three controls reach Jump: Space and pad "a" through the bindings, the screen event
  // directly. The different orders show that it does not matter which holder pressed first.
  const std::vector<std::vector<InputEvent>> orders = {{key, screen}, {screen, key}, {pad, key, screen}};
  for (const auto& holders : orders) {
    SCOPED_TRACE(holders.front().name);
    InputSystem in;
    for (const auto& h : holders) in.Queue(h);
    in.BeginFrame();
    EXPECT_TRUE(in.GetButtonDown("Jump"));
    for (size_t i = 0; i < holders.size(); ++i) {
      // Copying the press keeps its name and source, so the release is matched to the same holder;
      // only the kind changes.
      InputEvent release = holders[i];
      release.kind = release.kind == Kind::KeyDown      ? Kind::KeyUp
                     : release.kind == Kind::ButtonDown ? Kind::ButtonUp
                                                        : Kind::PadButtonUp;
      in.Queue(release);
      in.BeginFrame();
      const bool last = i + 1 == holders.size();
      // With pad, key and screen holding, the first two releases leave Jump held with no up, and
      // the third ends it. A partial release must not look like a new press either.
      EXPECT_EQ(in.GetButton("Jump"), !last);
      EXPECT_EQ(in.GetButtonUp("Jump"), last);
      EXPECT_FALSE(in.GetButtonDown("Jump"));
    }
  }
}

// Holders are told apart by source and not counted by presses, so a second press from the same
// source adds nothing that would need its own release.
TEST(InputFrames, RepeatedPressFromOneSourceNeedsOneRelease) {
  InputSystem in;
  in.Queue(Ev(Kind::ButtonDown, "Kick", kSourceAutomation));
  in.BeginFrame();
  in.Queue(Ev(Kind::ButtonDown, "Kick", kSourceAutomation));
  in.BeginFrame();
  EXPECT_FALSE(in.GetButtonDown("Kick"));
  in.Queue(Ev(Kind::ButtonUp, "Kick", kSourceAutomation));
  in.BeginFrame();
  EXPECT_TRUE(in.GetButtonUp("Kick"));
}

TEST(InputFrames, ReplayingAppliedEventsRebuildsTheSameFrames) {
  // Frames of queued events, with taps that spill over into later frames.
  const std::vector<std::vector<InputEvent>> script = {
      {Ev(Kind::KeyDown, "Space"), Ev(Kind::KeyUp, "Space"), Motion(Kind::Stick, 0.5f, 0)},
      {Ev(Kind::ButtonDown, "Jump"), Motion(Kind::Look, 1, 2), Ev(Kind::KeyDown, "W")},
      {Ev(Kind::PadButtonDown, "a"), Ev(Kind::PadButtonUp, "a"), Ev(Kind::ButtonUp, "Jump")},
      {},
      {Ev(Kind::KeyUp, "W"), Motion(Kind::PadStick, 0, -1, kSourceGamepad, "right")},
      {},
  };
  // Both systems start out empty with the same default bindings; only then can equal events be
  // expected to give equal frames.
  InputSystem live, replay;
  for (const auto& frame : script) {
    for (const auto& e : frame) live.Queue(e);
    live.BeginFrame();
    // Replay gets what the live system applied in this frame, not what the script queued. The
    // release of Space in the first script frame, for example, has to wait for a later frame, and
    // a recording must hold it there.
    for (const auto& e : live.AppliedEvents()) replay.Queue(e);
    replay.BeginFrame();
    // Equal lists also show that the replay used up its whole queue in one frame, with nothing
    // held back a second time.
    EXPECT_EQ(replay.AppliedEvents(), live.AppliedEvents());
    for (const char* b : {"Jump"}) {
      EXPECT_EQ(replay.GetButton(b), live.GetButton(b));
      EXPECT_EQ(replay.GetButtonDown(b), live.GetButtonDown(b));
      EXPECT_EQ(replay.GetButtonUp(b), live.GetButtonUp(b));
    }
    EXPECT_EQ(replay.GetKeyDown("Space"), live.GetKeyDown("Space"));
    ExpectVec(replay.Stick(), live.Stick());
    ExpectVec(replay.TouchPad(), live.TouchPad());
  }
}

// Each source keeps one current value; the values are added up and the sum is shortened to length
// 1 if it is longer. For (1, 0) plus (0, 1) the sum is (1, 1) with length 1.414, which gives
// 0.7071 on both axes.
TEST(InputStick, ContributionsSumAndClampToTheUnitDisc) {
  struct Case {
    const char* label;
    std::vector<InputEvent> events;
    glm::vec2 expected;
  };
  const Case cases[] = {
      {"one source", {Motion(Kind::Stick, 0.3f, 0.4f)}, {0.3f, 0.4f}},
      {"beyond the rim", {Motion(Kind::Stick, 2, 0)}, {1, 0}},
      {"two sources clamp", {Motion(Kind::Stick, 1, 0), Motion(Kind::Stick, 0, 1, kSourceAutomation)}, {kDiag, kDiag}},
      {"two sources cancel", {Motion(Kind::Stick, 0.5f, 0), Motion(Kind::Stick, -0.5f, 0, kSourceAutomation)}, {0, 0}},
      {"a source replaces its own value", {Motion(Kind::Stick, 1, 0), Motion(Kind::Stick, 0, -0.5f)}, {0, -0.5f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    InputSystem in;
    for (const auto& e : c.events) in.Queue(e);
    in.BeginFrame();
    ExpectVec(in.Stick(), c.expected);
    in.BeginFrame();  // kept until changed
    // The named axes read the same stick as Stick(), Horizontal being x and Vertical y. Asking in
    // a second frame without new events shows that the value persists.
    EXPECT_FLOAT_EQ(in.GetAxis("Horizontal"), c.expected.x);
    EXPECT_FLOAT_EQ(in.GetAxis("Vertical"), c.expected.y);
  }
}

TEST(InputStick, HeldKeysDriveTheStick) {
  struct Case {
    std::vector<std::string> keys;
    glm::vec2 expected;
  };
  // Opposite keys cancel, two keys for the same direction count as one full push, and diagonals
  // have unit length. E is bound to a button but to no direction, so it leaves the stick at rest.
  const Case cases[] = {
      {{"W"}, {0, 1}},
      {{"Down"}, {0, -1}},
      {{"A"}, {-1, 0}},
      {{"W", "D"}, {kDiag, kDiag}},
      {{"Up", "Left"}, {-kDiag, kDiag}},
      {{"A", "D"}, {0, 0}},
      {{"W", "Up"}, {0, 1}},
      {{"E"}, {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys.front());
    InputSystem in;
    for (const auto& k : c.keys) in.Queue(Ev(Kind::KeyDown, k, kSourceKeyboard));
    in.BeginFrame();
    ExpectVec(in.Stick(), c.expected);
    // Key directions last only as long as the keys are held, whereas a Stick event keeps its value
    // until another replaces it.
    for (const auto& k : c.keys) in.Queue(Ev(Kind::KeyUp, k, kSourceKeyboard));
    in.BeginFrame();
    ExpectVec(in.Stick(), {0, 0});
  }
}

TEST(InputStick, KeyboardAndScreenStickShareTheDisc) {
  InputSystem in;
  // The keyboard's diagonal is already unit length before it joins the sum.
  in.Queue(Ev(Kind::KeyDown, "W", kSourceKeyboard));
  in.Queue(Ev(Kind::KeyDown, "D", kSourceKeyboard));
  // The sum is (0.207, 0.707) with length about 0.74, so no clamping happens. Had the keys joined
  // as a raw (1, 1), the sum (0.5, 1) would have been clamped to another direction.
  in.Queue(Motion(Kind::Stick, -0.5f, 0));
  in.BeginFrame();
  ExpectVec(in.Stick(), {kDiag - 0.5f, kDiag});
  // Replaces the earlier -0.5 from the same source. The sum is now about (1.507, 1.307) with
  // length 1.995, so both parts are divided by that length.
  in.Queue(Motion(Kind::Stick, 0.8f, 0.6f));
  in.BeginFrame();
  const float len = std::hypot(kDiag + 0.8f, kDiag + 0.6f);
  ExpectVec(in.Stick(), {(kDiag + 0.8f) / len, (kDiag + 0.6f) / len});
}

TEST(InputStick, GamepadSticksFlipYAndUseTheDeadZone) {
  InputSystem in;
  // A tilt of (0.1, 0.1) is about 0.14 long, which lies inside the default dead zone and counts as
  // rest.
  in.Queue(Motion(Kind::PadStick, 0.1f, 0.1f, kSourceGamepad, "left"));
  in.BeginFrame();
  ExpectVec(in.Stick(), {0, 0});

  in.Queue(Motion(Kind::PadStick, 0, -1, kSourceGamepad, "left"));  // pushed forward
  in.Queue(Motion(Kind::PadStick, 1, 0, kSourceGamepad, "right"));
  in.BeginFrame();
  ExpectVec(in.Stick(), {0, 1});
  // Taken from the bindings so that tuning the speed does not break the test. A full tilt gives
  // exactly this much look per frame.
  const float look = in.Bindings().padLookSpeed;
  ExpectVec(in.TouchPad(), {look, 0});
  in.BeginFrame();  // a held right stick keeps looking every frame
  ExpectVec(in.TouchPad(), {look, 0});
}

TEST(InputLook, DeltasLastOneFrame) {
  InputSystem in;
  // Look events within one frame add up, even from the same source: 3 + 1 = 4 and 4 - 1 = 3. A
  // Stick event would have replaced the earlier one.
  in.Queue(Motion(Kind::Look, 3, 4));
  in.Queue(Motion(Kind::Look, 1, -1));
  in.BeginFrame();
  EXPECT_FLOAT_EQ(in.GetAxis("TouchX"), 4);
  EXPECT_FLOAT_EQ(in.GetAxis("TouchY"), 3);
  in.BeginFrame();
  ExpectVec(in.TouchPad(), {0, 0});
}

TEST(InputLook, MouseMotionGivesMouseAxesAndOptionallyTheTouchPad) {
  for (bool drives : {true, false}) {
    SCOPED_TRACE(drives);
    InputSystem in;
    // The scales differ so that a mix-up shows. A move of (4, 2) gives mouse axes of 4 * 0.5 = 2
    // and -(2 * 0.5) = -1, but a touch pad of (1, -0.5). Window y grows downward, hence the
    // changed sign.
    InputBindings b = InputBindings::Defaults();
    b.mouseDrivesTouchPad = drives;
    b.mouseAxisScale = 0.5f;
    b.mouseTouchPadScale = 0.25f;
    in.SetBindings(b);
    in.Queue(Motion(Kind::MouseMove, 4, 2));  // right and down, in window pixels
    in.BeginFrame();
    EXPECT_FLOAT_EQ(in.GetAxis("Mouse X"), 2);
    EXPECT_FLOAT_EQ(in.GetAxis("Mouse Y"), -1);
    ExpectVec(in.TouchPad(), drives ? glm::vec2(1, -0.5f) : glm::vec2(0, 0));
    in.BeginFrame();
    EXPECT_FLOAT_EQ(in.GetAxis("Mouse X"), 0);

    // A pointer let go for a panel's buttons looks nowhere.
    in.Queue(Motion(Kind::MouseMove, 40, 20, kSourceScreen, std::string(InputEvent::kPointerFree)));
    // The marker travels in the event's name and silences the mouse axes too, not just the touch
    // pad, whichever way the flag is set.
    in.BeginFrame();
    EXPECT_FLOAT_EQ(in.GetAxis("Mouse X"), 0);
    EXPECT_FLOAT_EQ(in.GetAxis("Mouse Y"), 0);
    ExpectVec(in.TouchPad(), {0, 0});
  }
}

// No physical key does two things in the shipped bindings, and every key of
// play raises a virtual button (so it can be remapped): the captured mouse's
// buttons attack beside 1 and 2, and the camera modes have keys and a pad
// button of their own.
TEST(InputBindingsData, EveryKeyOfPlayRaisesItsOwnButton) {
  const InputBindings b = InputBindings::Defaults();
  struct Case {
    // Refers into the bindings object above, which therefore has to outlive the table.
    const InputBindings::NameMap& map;
    const char* control;
    const char* button;
  };
  const Case cases[] = {{b.keyButtons, "1", "Punch"},
                        {b.keyButtons, "Mouse Left", "Punch"},
                        {b.keyButtons, "2", "Kick"},
                        {b.keyButtons, "Mouse Right", "Kick"},
                        {b.keyButtons, "C", "SelectWeapon"},
                        {b.keyButtons, "E", "Climb"},
                        {b.keyButtons, "G", "Throw"},
                        {b.keyButtons, "X", "Walk"},
                        {b.keyButtons, "Left Shift", "HoldLook"},
                        {b.keyButtons, "F1", "CamFirstPerson"},
                        {b.keyButtons, "F2", "CamOrbit"},
                        {b.keyButtons, "F3", "CamChase"},
                        {b.padButtons, "dpdown", "CamChase"},
                        {b.padButtons, "leftstick", "Walk"},
                        {b.padButtons, "rightstick", "HoldLook"}};
  for (const Case& c : cases) {
    auto it = c.map.find(c.control);
    // Has to be an ASSERT, because the next line dereferences the iterator.
    ASSERT_NE(it, c.map.end()) << c.control;
    // Compares the whole list, so a second button added to the same control fails as well.
    EXPECT_EQ(it->second, std::vector<std::string>{c.button}) << c.control;
  }
  // The back key stays the game's own; the pad reaches play through buttons, not keys.
  EXPECT_EQ(b.keyButtons.count("Escape"), 0u);
  for (const auto& [pad, keys] : b.padKeys) EXPECT_EQ(keys, std::vector<std::string>{"Escape"}) << pad;
  for (const auto& [key, buttons] : b.keyButtons) EXPECT_EQ(buttons.size(), 1u) << key;
}

TEST(InputBack, EscapeBackAndPadStartPressTheBackKey) {
  // Three routes to one key: Escape itself, the "AC Back" key, and pad "start", which the
  // pad-to-key bindings turn into Escape.
  const InputEvent presses[] = {Ev(Kind::KeyDown, "Escape", kSourceKeyboard), Ev(Kind::KeyDown, "AC Back"),
                                Ev(Kind::PadButtonDown, "start", kSourceGamepad)};
  for (const auto& press : presses) {
    SCOPED_TRACE(press.name);
    InputSystem in;
    in.BeginFrame();
    EXPECT_FALSE(in.BackPressed());
    in.Queue(press);
    in.BeginFrame();
    EXPECT_TRUE(in.BackPressed());
    in.BeginFrame();
    EXPECT_FALSE(in.BackPressed()) << "only the frame it went down";
  }
}

// The shipped bindings exist twice, as a file and as code. Whoever changes one has to change the
// other in the same way.
TEST(InputBindingsData, ShippedFileEqualsTheBuiltInDefaults) {
  std::string error;
  auto loaded = InputBindings::Load(std::string(KAGE_SOURCE_DIR) + "/assets/input/bindings.json", &error);
  ASSERT_TRUE(loaded) << error;
  EXPECT_TRUE(*loaded == InputBindings::Defaults());
}

TEST(InputBindingsData, MissingFileWarnsAndKeepsDefaults) {
  InputSystem in;
  // The log trace is shared by the whole process; without clearing it, a warning from an earlier
  // test could satisfy the check.
  Log::ClearTrace();
  EXPECT_FALSE(in.LoadBindings(std::string(KAGE_SOURCE_DIR) + "/assets/input/no_such_bindings.json"));
  const auto trace = Log::TakeTrace();
  EXPECT_TRUE(std::any_of(trace.begin(), trace.end(), [](const LogLine& l) { return l.level == LogLevel::Warning; }));
  EXPECT_TRUE(in.Bindings() == InputBindings::Defaults());
  // Plays a key through the system to show that the defaults still work after the failed load,
  // beyond merely comparing equal.
  in.Queue(Ev(Kind::KeyDown, "Space"));
  in.BeginFrame();
  EXPECT_TRUE(in.GetButtonDown("Jump"));
}

TEST(InputBindingsData, BadTextIsRejectedNamingTheField) {
  struct Case {
    const char* text;
    const char* mentions;
  };
  // An unknown field such as "key" is an error and not ignored, so a typing slip gets noticed.
  // Wrong types and out-of-range numbers are reported by their dotted path, for example
  // gamepad.deadZone for 1.5.
  const Case cases[] = {
      {"{ \"keys\": ", ""},
      {"[]", "bindings"},
      {"{ \"key\": {} }", "key"},
      {"{ \"keys\": { \"Space\": 3 } }", "keys.Space"},
      {"{ \"stick\": { \"up\": [\"W\", 1] } }", "stick.up"},
      {"{ \"mouse\": { \"drivesTouchPad\": 1 } }", "mouse.drivesTouchPad"},
      {"{ \"gamepad\": { \"rightStick\": \"camera\" } }", "gamepad.rightStick"},
      {"{ \"gamepad\": { \"deadZone\": 1.5 } }", "gamepad.deadZone"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    EXPECT_FALSE(InputBindings::Parse(c.text, &error));
    EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
  }
}

TEST(InputBindingsData, PartialTextOverridesOnlyWhatItNames) {
  std::string error;
  // The text also shows that Parse accepts line comments inside the JSON.
  auto b = InputBindings::Parse(R"({
    // Jump moves to Left Control; the pad's right stick stops looking.
    "keys": { "Left Ctrl": ["Jump", "Climb"] },
    "gamepad": { "rightStick": "none" }
  })",
                                &error);
  ASSERT_TRUE(b) << error;
  InputSystem in;
  in.SetBindings(*b);
  // The stick section is not named in the text, so it keeps its defaults.
  EXPECT_EQ(in.Bindings().stickUp, InputBindings::Defaults().stickUp);
  in.Queue(Ev(Kind::KeyDown, "Space"));
  in.Queue(Ev(Kind::KeyDown, "Left Ctrl"));
  in.Queue(Motion(Kind::PadStick, 1, 0, kSourceGamepad, "right"));
  in.BeginFrame();
  EXPECT_TRUE(in.GetButtonDown("Jump"));
  EXPECT_TRUE(in.GetButtonDown("Climb"));
  ExpectVec(in.TouchPad(), {0, 0});
  in.Queue(Ev(Kind::KeyUp, "Left Ctrl"));
  in.BeginFrame();
  // Space is still down here, yet Jump goes up once Left Ctrl is released. The given "keys"
  // section has therefore taken the place of the default Space binding and was not merged with it.
  EXPECT_TRUE(in.GetButtonUp("Jump"));
}

// The system remembers which buttons a key raised when it went down. Looking up the current
// bindings at release would let go of Throw, which was never held, and leave Jump stuck.
TEST(InputBindingsData, ReleaseFollowsWhatWasRaisedEvenAfterRebinding) {
  InputSystem in;
  in.Queue(Ev(Kind::KeyDown, "Space"));
  in.BeginFrame();
  in.UnbindKey("Space");
  in.BindKey("Space", "Throw");
  in.Queue(Ev(Kind::KeyUp, "Space"));
  in.BeginFrame();
  EXPECT_TRUE(in.GetButtonUp("Jump"));
  EXPECT_FALSE(in.GetButton("Throw"));
}

TEST(InputFacade, AnswersNothingWithoutASystemAndForwardsWithOne) {
  // With no system set, the facade answers false or zero, so callers need no null check of their
  // own.
  Input::current = nullptr;
  EXPECT_FALSE(Input::GetButtonDown("Jump"));
  EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f);
  EXPECT_FALSE(Input::BackPressed());

  InputSystem in;
  in.Queue(Ev(Kind::KeyDown, "Space"));
  in.Queue(Motion(Kind::Stick, 0, 1));
  in.BeginFrame();
  Input::current = &in;
  EXPECT_TRUE(Input::GetButtonDown("Jump"));
  EXPECT_TRUE(Input::GetKey("Space"));
  EXPECT_EQ(Input::GetAxis("Vertical"), 1.0f);
  // The pointer does not own the system, which dies at the end of this test; left set, it would
  // dangle for later callers.
  Input::current = nullptr;
}

TEST(InputEventNames, EveryKindRoundTrips) {
  // Counts from 0 up to PadStick, so the kinds have to be numbered without gaps, and a kind added
  // after PadStick is covered only once this bound moves.
  for (int k = 0; k <= static_cast<int>(Kind::PadStick); ++k) {
    const auto kind = static_cast<Kind>(k);
    EXPECT_EQ(InputEvent::ParseKind(InputEvent::KindName(kind)), kind);
  }
  EXPECT_FALSE(InputEvent::ParseKind("Wiggle"));
}

}  // namespace
}  // namespace kage
