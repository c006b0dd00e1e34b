#pragma once
// The automation driver: one JSON request per line in, one JSON answer per
// line out ({"ok":true,...} or {"ok":false,"error":"..."}). Tests, demos and
// tools drive the headless game through it. A bad request is answered with
// an error and the session goes on.
//
// Requests ({"cmd": NAME, ...}); paths are object paths like "/HUD/Panels":
//   step {frames}            run frames at the fixed frame time
//   run {seconds}            run frames for this much real time (headless: frames x 1/60 s)
//   until {eq, max_frames} and {static: "Class.field"} or {path, component, field}
//                            run frames until the value equals eq
//   button|key|pad {name, action: press|release|tap}
//                            virtual button, keyboard key (SDL name) or gamepad
//                            button (SDL game-controller name)
//   stick {x, y}, look {x, y} the stick (held) and a touch-pad drag (this frame)
//   click {path}             clicks the Button there
//   find {name|tag|component} paths of matching objects
//   get|set {path, component, field[, value]}, call {path, component, method[, args]}
//   static|setstatic {class, field[, value]}; setstatic on a constant is refused
//                            get and static take an optional index: n, or [row, column]
//                            for a nested table, to read one entry of a list
//   transform {path}, scene, load {scene}, log, audio, ads, prefs, hash,
//   screenshot {file}, quit
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

namespace kage {

class Runtime;

class AutomationDriver {
 public:
  explicit AutomationDriver(Runtime& runtime);

  // Answers one request; the answer is one line of JSON without the newline.
  std::string Handle(std::string_view requestLine);
  // A quit request was answered, or the game asked to quit.
  bool quitRequested() const;
  // Answers every line of `in` until its end or a quit; flushes after each answer.
  void Run(std::istream& in, std::ostream& out);

  // Writes a PNG of the current frame; unset means no renderer (headless).
  std::function<bool(const std::string& file, std::string& error)> screenshot;
  // The ad-service events since the last call, as a JSON array text (the
  // ad trace unless replaced); unset means none.
  std::function<std::string()> adsEvents;

 private:
  Runtime& runtime_;
  bool quit_ = false;
};

}  // namespace kage
