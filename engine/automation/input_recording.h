#pragma once
// Input recording and replay (--record FILE, --replay FILE). JSON lines:
//   {"kage_recording":1,"seed":N,"scene":"..."}           header
//   {"frame":F,"events":[{"kind":"KeyDown","name":"E"}]}  input applied in frame F
//   {"frame":F,"hash":"0123456789abcdef"}                  world hash after frame F, every 60 frames
//   {"frame":F,"hash":"...","end":true}                    last frame recorded (written by Close)
// An event lists kind, then name, x, y and source when they are not empty or zero.
// Beside the input events a frame lists what the UI took from the pointer, which
// never passes the input system: "PointerDown", "PointerMove" and "PointerUp" (source
// is the pointer: 0 the mouse, else a touch; x and y in window pixels), and "Hover"
// when the resting mouse's point changes (name "none" when there is none).
#include <cstdint>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/input/input_event.h"
#include "engine/math/math.h"
#include "engine/ui/ui_draw_list.h"

namespace kage {

class InputSystem;
class World;

class InputRecorder {
 public:
  static constexpr int64_t kHashInterval = 60;

  InputRecorder() = default;
  ~InputRecorder();
  InputRecorder(const InputRecorder&) = delete;
  InputRecorder& operator=(const InputRecorder&) = delete;

  bool Open(const std::string& path, uint64_t seed, const std::string& startScene, std::string& error);
  bool isOpen() const { return out_.is_open(); }
  // The pointer input the UI takes this frame, and the resting mouse's point it sees.
  void NotePointer(const PointerEvent& e);
  void NoteHover(std::optional<Vec2> point);
  // After each frame: the events the frame's BeginFrame applied, and the hash every kHashInterval frames.
  void AfterFrame(const InputSystem& input, World& world);
  // Writes the end line with the final hash and closes the file.
  void Close(World& world);

 private:
  void WriteLine(const std::string& line);
  std::ofstream out_;
  std::vector<PointerEvent> pointers_;  // since the last frame was written
  std::optional<std::optional<Vec2>> hover_;  // the last point written
  bool hoverChanged_ = false;
};

class InputReplayer {
 public:
  // A frame number no recording goes beyond (about 190 days at 60 frames a second).
  static constexpr int64_t kMaxFrame = 1'000'000'000;

  bool Open(const std::string& path, std::string& error);
  uint64_t seed() const { return seed_; }
  const std::string& startScene() const { return scene_; }

  // Before each frame: queues what was applied in the coming frame.
  void BeforeFrame(InputSystem& input);
  // The coming frame's pointer input for the UI, and the resting point if it changed.
  const std::vector<PointerEvent>& pointers() const { return nextPointers_; }
  const std::optional<std::optional<Vec2>>& hover() const { return nextHover_; }
  // After each frame: false on hash drift, with the frame and both hashes in error.
  bool AfterFrame(World& world, std::string& error);
  // The last recorded frame has been played.
  bool finished() const;
  int64_t lastFrame() const { return lastFrame_; }

 private:
  uint64_t seed_ = 0;
  std::string scene_;
  std::map<int64_t, std::vector<InputEvent>> events_;
  std::map<int64_t, std::vector<PointerEvent>> pointers_;
  std::map<int64_t, std::optional<Vec2>> hovers_;
  std::vector<PointerEvent> nextPointers_;
  std::optional<std::optional<Vec2>> nextHover_;
  std::map<int64_t, uint64_t> hashes_;
  int64_t lastFrame_ = 0;
};

}  // namespace kage
