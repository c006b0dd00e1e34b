// The SDL input source turns SDL events into the engine's input and pointer
// events. Events are made by hand, so no display or device is needed.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/input_system.h"
#include "engine/platform/sdl_input.h"

namespace kage {
namespace {

using Kind = InputEvent::Kind;

// Fields not set here stay zero. repeat marks the key-downs the system sends while a key is held.
SDL_Event Key(Uint32 type, SDL_Keycode sym, bool repeat = false) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = sym;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

// x and y are the position in window points, dx and dy the step since the last event. The two are
// independent here, so a test must keep them consistent itself where it matters.
SDL_Event Motion(int x, int y, int dx, int dy, Uint32 which = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.which = which;
  e.motion.x = x;
  e.motion.y = y;
  e.motion.xrel = dx;
  e.motion.yrel = dy;
  return e;
}

SDL_Event Button(Uint32 type, Uint8 button, int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  e.button.which = which;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  return e;
}

// SDL gives touch positions as fractions of the window from 0 to 1, so the pixels a test expects
// depend on the surface size.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = 1;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

// Pad 7 is never plugged in: Handle has to follow buttons and axes by the ID in the event, without
// an opened controller behind it.
SDL_Event PadButton(Uint32 type, SDL_GameControllerButton b, SDL_JoystickID pad = 7) {
  SDL_Event e{};
  e.type = type;
  e.cbutton.which = pad;
  e.cbutton.button = static_cast<Uint8>(b);
  return e;
}

SDL_Event PadAxis(SDL_GameControllerAxis axis, Sint16 value, SDL_JoystickID pad = 7) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.which = pad;
  e.caxis.axis = static_cast<Uint8>(axis);
  e.caxis.value = value;
  return e;
}

SDL_Event Of(Uint32 type) {
  SDL_Event e{};
  e.type = type;
  return e;
}

// Builds an expected event. x and y matter for motion and sticks and stay 0 for keys and buttons.
InputEvent Ev(Kind kind, std::string name, float x = 0, float y = 0) {
  InputEvent e;
  e.kind = kind;
  e.name = std::move(name);
  e.x = x;
  e.y = y;
  return e;
}

// Collects what SdlInput sends out. Both callbacks capture this, so a Recorder must stay where it
// was built and not be copied or moved. The vectors come before sdl, so they are built first and
// outlive it.
struct Recorder {
  std::vector<InputEvent> events;
  std::vector<PointerEvent> pointers;
  SdlInput sdl{[this](const InputEvent& e) { events.push_back(e); }};
  Recorder() {
    sdl.onPointer = [this](const PointerEvent& p) { pointers.push_back(p); };
  }
  // Plays one batch of events and ends it with Flush. Motion and stick positions are merged over a
  // batch, so how a test splits its events between Feed calls decides how many it gets back.
  void Feed(std::initializer_list<SDL_Event> es) {
    for (const SDL_Event& e : es) sdl.Handle(e);
    sdl.Flush();
  }
};

void ExpectPointer(const PointerEvent& p, PointerEvent::Kind kind, int id, float x, float y) {
  EXPECT_EQ(p.kind, kind);
  EXPECT_EQ(p.id, id);
  EXPECT_FLOAT_EQ(p.x, x);
  EXPECT_FLOAT_EQ(p.y, y);
}

TEST(SdlInput, KeysGoByTheirSdlNamesOncePerPress) {
  struct Case {
    SDL_Keycode sym;
    const char* name;
  } cases[] = {{SDLK_e, "E"},           {SDLK_SPACE, "Space"},     {SDLK_LSHIFT, "Left Shift"},
               {SDLK_ESCAPE, "Escape"}, {SDLK_AC_BACK, "AC Back"}, {SDLK_1, "1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recorder r;
    // Five events, two results. The second plain key-down has no repeat flag and the second key-up
    // has no press to end, so SdlInput must remember which keys are held rather than trust the
    // flag.
    r.Feed({Key(SDL_KEYDOWN, c.sym), Key(SDL_KEYDOWN, c.sym, true), Key(SDL_KEYDOWN, c.sym), Key(SDL_KEYUP, c.sym),
            Key(SDL_KEYUP, c.sym)});
    EXPECT_EQ(r.events, (std::vector<InputEvent>{Ev(Kind::KeyDown, c.name), Ev(Kind::KeyUp, c.name)}));
  }
}

TEST(SdlInput, MouseMotionMergesAndButtonsBecomePointerEventsInPixels) {
  Recorder r;
  r.sdl.SetSurface(2560, 1440, 1280, 720);  // HiDPI: two pixels per point
  // The steps add up to (3 + 2, -1 - 1) = (5, -2), and the touch-made mouse's 50 is left out.
  // Steps stay in points even on this doubled surface, unlike the pointer positions below.
  r.Feed({Motion(10, 10, 3, -1), Motion(12, 9, 2, -1), Motion(0, 0, 50, 50, SDL_TOUCH_MOUSEID)});
  // Not captured: the motion is marked as a free pointer's, which does not look around.
  EXPECT_EQ(r.events, (std::vector<InputEvent>{Ev(Kind::MouseMove, std::string(InputEvent::kPointerFree), 5, -2)}));
  EXPECT_TRUE(r.pointers.empty());  // no press, no drag

  // Five events give three pointer events: the right button makes none, and neither does the press
  // of the touch-made mouse. Motion counts as a pointer move here because the left button is down.
  // Positions double, so (100, 50) becomes (200, 100).
  r.Feed({Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 5, 5), Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 50),
          Motion(110, 60, 10, 10), Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 110, 60),
          Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 1, SDL_TOUCH_MOUSEID)});
  ASSERT_EQ(r.pointers.size(), 3u);
  ExpectPointer(r.pointers[0], PointerEvent::Kind::Down, 0, 200, 100);
  ExpectPointer(r.pointers[1], PointerEvent::Kind::Move, 0, 220, 120);
  ExpectPointer(r.pointers[2], PointerEvent::Kind::Up, 0, 220, 120);
}

TEST(SdlInput, TouchesGetSmallPointerIdsInPixels) {
  Recorder r;
  r.sdl.SetSurface(1000, 500, 1000, 500);
  // Finger 900 gets id 1 and 901 gets id 2; 0 belongs to the mouse. Once 900 lifts, 902 takes the
  // freed 1. Finger 555 never went down, so its motion is dropped, which leaves five pointer
  // events from six. Fractions scale by the surface: (0.1, 0.2) becomes (100, 100).
  r.Feed({Finger(SDL_FINGERDOWN, 900, 0.5f, 0.5f), Finger(SDL_FINGERDOWN, 901, 0.1f, 0.2f),
          Finger(SDL_FINGERMOTION, 901, 0.2f, 0.2f), Finger(SDL_FINGERUP, 900, 0.5f, 0.6f),
          Finger(SDL_FINGERDOWN, 902, 1.0f, 1.0f), Finger(SDL_FINGERMOTION, 555, 0.3f, 0.3f)});
  ASSERT_EQ(r.pointers.size(), 5u);
  ExpectPointer(r.pointers[0], PointerEvent::Kind::Down, 1, 500, 250);
  ExpectPointer(r.pointers[1], PointerEvent::Kind::Down, 2, 100, 100);
  ExpectPointer(r.pointers[2], PointerEvent::Kind::Move, 2, 200, 100);
  ExpectPointer(r.pointers[3], PointerEvent::Kind::Up, 1, 500, 300);
  ExpectPointer(r.pointers[4], PointerEvent::Kind::Down, 1, 1000, 500);  // id 1 is free again
  EXPECT_TRUE(r.events.empty());                                         // touches are the UI's, not the game's
}

TEST(SdlInput, GamepadButtonsSticksAndTriggers) {
  Recorder r;
  // Buttons come out one by one, but the three stick moves merge into one event holding the last
  // value of both axes. SDL's axis range is lopsided, -32768 to 32767, and both ends must still
  // give exactly -1 and 1.
  r.Feed({PadButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A),
          PadButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_DPAD_UP),
          PadButton(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_A), PadAxis(SDL_CONTROLLER_AXIS_LEFTX, 16384),
          PadAxis(SDL_CONTROLLER_AXIS_LEFTX, 32767), PadAxis(SDL_CONTROLLER_AXIS_LEFTY, -32768)});
  EXPECT_EQ(r.events, (std::vector<InputEvent>{Ev(Kind::PadButtonDown, "a"), Ev(Kind::PadButtonDown, "dpup"),
                                               Ev(Kind::PadButtonUp, "a"), Ev(Kind::PadStick, "left", 1, -1)}));

  // Triggers press past half travel and let go below 0.3, so jitter does not chatter.
  r.events.clear();
  // As shares of 32767 the trigger goes 0.40, 0.61, 0.40, 0.18. The first 0.40 is short of a
  // press, while the second, coming down from 0.61, keeps the trigger held. Only 0.18 lets go.
  r.Feed({PadAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 13000), PadAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 20000),
          PadAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 13000), PadAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 6000),
          PadAxis(SDL_CONTROLLER_AXIS_RIGHTY, 32767)});
  EXPECT_EQ(r.events,
            (std::vector<InputEvent>{Ev(Kind::PadButtonDown, "righttrigger"), Ev(Kind::PadButtonUp, "righttrigger"),
                                     Ev(Kind::PadStick, "right", 0, 1)}));

  // Unplugging lets go of what that pad held.
  r.events.clear();
  SDL_Event removed = Of(SDL_CONTROLLERDEVICEREMOVED);
  // For a removal this is the instance ID, the same number that button and axis events carry.
  // Clearing r.events emptied just the record: SdlInput still holds dpup and both sticks from the
  // batches above, while "a" and the trigger are already up and must not be released twice.
  removed.cdevice.which = 7;
  r.Feed({removed});
  EXPECT_EQ(r.events, (std::vector<InputEvent>{Ev(Kind::PadButtonUp, "dpup"), Ev(Kind::PadStick, "left", 0, 0),
                                               Ev(Kind::PadStick, "right", 0, 0)}));
  EXPECT_EQ(r.sdl.gamepadCount(), 0);
}

// A virtual pad through SDL's own controller layer: plugged in, used, pulled out.
TEST(SdlInput, HotPluggedPadIsOpenedReadAndLetGo) {
  std::vector<InputEvent> events;
  SdlInput sdl([&](const InputEvent& e) { events.push_back(e); });
  SDL_VirtualJoystickDesc desc{};
  // SDL checks this field and refuses a description whose version it does not know.
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  // One bit for each axis that exists: six axes give (1 << 6) - 1 = 63. The button mask works the
  // same way.
  desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
  desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
  desc.name = "test pad";
  const int device = SDL_JoystickAttachVirtualEx(&desc);
  ASSERT_GE(device, 0) << SDL_GetError();
  // Attaching returns a device index, which can shift as devices come and go. The instance ID
  // stays with the pad for as long as it is plugged in.
  const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(device);
  // This Poll sees the new device and opens it. It must come before the lookup below, since SDL
  // finds a joystick by instance ID only once it is open.
  sdl.Poll(nullptr);
  EXPECT_EQ(sdl.gamepadCount(), 1);
  SDL_Joystick* joystick = SDL_JoystickFromInstanceID(instance);
  ASSERT_NE(joystick, nullptr);

  events.clear();
  // The two setters just store values. SDL turns them into events when it next updates its
  // joysticks, within the Poll below.
  SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 1);
  SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, 32767);
  sdl.Poll(nullptr);
  EXPECT_EQ(events, (std::vector<InputEvent>{Ev(Kind::PadButtonDown, "a"), Ev(Kind::PadStick, "left", 1, 0)}));

  events.clear();
  // Detaching takes the device index again, not the instance ID. The pad goes while "a" and the
  // stick are still held, so both must be let go by SdlInput.
  SDL_JoystickDetachVirtual(device);
  sdl.Poll(nullptr);
  EXPECT_EQ(events, (std::vector<InputEvent>{Ev(Kind::PadButtonUp, "a"), Ev(Kind::PadStick, "left", 0, 0)}));
  EXPECT_EQ(sdl.gamepadCount(), 0);
}

TEST(SdlInput, PadStickReachesTheGameStickWithYUp) {
  InputSystem input;
  SdlInput sdl([&](const InputEvent& e) { input.Queue(e); });
  // SDL counts y downward, and SdlInput passes that sign on, as the gamepad test's -1 for a stick
  // pushed up shows. The flip to y up therefore happens in InputSystem.
  sdl.Handle(PadAxis(SDL_CONTROLLER_AXIS_LEFTY, 32767));  // pushed toward the player
  sdl.Flush();
  // Queued events take effect when a frame begins, so Stick is read after this.
  input.BeginFrame();
  EXPECT_LT(input.Stick().y, -0.9f);
  EXPECT_NEAR(input.Stick().x, 0.0f, 1e-6);
}

TEST(SdlInput, FocusLossReleasesEverythingHeld) {
  Recorder r;
  // One of each kind of thing that can be held: a key, a pad button, a stick off centre, the mouse
  // button and a finger.
  r.Feed({Key(SDL_KEYDOWN, SDLK_w), PadButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_X),
          PadAxis(SDL_CONTROLLER_AXIS_LEFTX, -32767), Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 4, 5),
          Finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f)});
  r.events.clear();
  r.pointers.clear();
  SDL_Event lost = Of(SDL_WINDOWEVENT);
  lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  r.Feed({lost, Key(SDL_KEYUP, SDLK_w)});  // the late key-up finds nothing held
  EXPECT_EQ(r.events, (std::vector<InputEvent>{Ev(Kind::KeyUp, "W"), Ev(Kind::PadButtonUp, "x"),
                                               Ev(Kind::PadStick, "left", 0, 0)}));
  ASSERT_EQ(r.pointers.size(), 2u);
  ExpectPointer(r.pointers[0], PointerEvent::Kind::Up, 0, 4, 5);
  // No surface was set, so the finger's (0.5, 0.5) is scaled by a default of 1280 by 720. Each
  // pointer goes up at its last known place.
  ExpectPointer(r.pointers[1], PointerEvent::Kind::Up, 1, 640, 360);
}

TEST(SdlInput, DisabledInputStillHearsQuit) {
  Recorder r;
  r.Feed({Key(SDL_KEYDOWN, SDLK_e)});
  r.sdl.SetInputEnabled(false);  // what was held goes up first
  int quits = 0;
  r.sdl.onQuit = [&] { ++quits; };
  // All but the quit is dropped. A key-up arriving now would be lost as well, which is why
  // disabling has to release E itself.
  r.Feed({Key(SDL_KEYDOWN, SDLK_SPACE), Motion(1, 1, 4, 4),
          PadButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A), Of(SDL_QUIT)});
  EXPECT_EQ(r.events, (std::vector<InputEvent>{Ev(Kind::KeyDown, "E"), Ev(Kind::KeyUp, "E")}));
  EXPECT_EQ(quits, 1);
}

}  // namespace
}  // namespace kage
