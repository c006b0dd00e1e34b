#pragma once
// Plays a demo script for someone to watch: automation requests, one JSON
// object per line, whose answers stay unprinted. A request may carry
//   "say":  a plain line printed once it is answered ok; "{key}" takes that
//           answer's field ("objective: {value}" after a get)
//   "shot": a picture file name, written into the output folder after it
// A line with no "cmd" only says or shoots. The first failed request stops
// the demo with a line that says why.
//
// Recording (a window or offscreen only) also writes demo.mp4 into the
// folder: every second frame, so 30 pictures a second of fixed 1/60 s frames
// play back at the game's own pace.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "engine/automation/automation_driver.h"

namespace kage {

class Runtime;
class VideoRecorder;
class Window;

class DemoRunner {
 public:
  static constexpr const char* kVideoName = "demo.mp4";
  static constexpr int kFrameStride = 2;

  DemoRunner(Runtime& runtime, std::ostream& out);
  ~DemoRunner();  // hands the runtime its own frame hook back
  DemoRunner(const DemoRunner&) = delete;
  DemoRunner& operator=(const DemoRunner&) = delete;

  // A new folder under parent named prefix-YYYYMMDD-HHMMSS (local time), with
  // -2, -3, ... added when that exists: never a previous run's. Empty, with
  // the reason in error, when none can be made.
  static std::filesystem::path MakeFreshFolder(const std::filesystem::path& parent, const std::string& prefix,
                                               std::string& error);

  // From now on, writes the shots and the video of every frame into folder.
  bool Record(Window& window, const std::filesystem::path& folder, std::string& error);
  // Plays the script to its end or a quit; false when a request failed.
  bool Play(std::istream& script);
  // Ends the video and prints the last line: where the pictures went, or
  // that none were written (not recording).
  bool Finish();

  int shots() const { return shots_; }
  int64_t videoFrames() const;

 private:
  bool Line(const std::string& text, int number);
  void Shoot(const std::string& name);
  void CaptureFrame();
  void StopVideo(const std::string& why);

  Runtime& runtime_;
  std::ostream& out_;
  AutomationDriver driver_;
  Window* window_ = nullptr;
  std::filesystem::path folder_;
  std::unique_ptr<VideoRecorder> video_;
  std::vector<uint8_t> pixels_;
  std::function<void()> ownHook_;  // the runtime's frame hook before ours
  int64_t framesSeen_ = 0;
  int shots_ = 0;
};

}  // namespace kage
