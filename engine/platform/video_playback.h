#pragma once
// Full-screen video over the game: an engine module (order 250, after the
// UI has built its list and before the renderer draws). It keeps no GL of its
// own: each frame it hands the renderer a draw list, a black quad over the
// whole surface and the current picture letterboxed in it (aspect kept), as
// a UiTexture whose version moves on with every new picture.
//
// The game's one entry point:
//   VideoPlayback::PlayFullScreen("video/Brume.mp4", [] { /* open the menu */ });
// or, from a routine:
//   VideoPlayback::PlayFullScreen("video/Brume.mp4");
//   co_await WaitUntil{[] { return !VideoPlayback::IsPlaying(); }};
// The video runs on real time (game time scale does not touch it) and ends at
// its last frame, on any key, gamepad button, mouse click or touch, or on
// Stop. Its sound track, if it has one, plays through the AudioSystem as the
// voice "VideoPlayback", starting with the first picture and cut when the
// video ends; a sound that cannot be decoded is logged and the picture plays
// silent. Headless there is nothing to show: it ends at once, inside the
// call, and its sound is started and cut there (the audio trace shows both).
// Two hooks wire it to the window build: the renderer draws Overlay() last,
// and the pointer source hands mouse and touch presses to QueuePointer.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/audio/audio_voice.h"
#include "engine/core/world.h"
#include "engine/platform/video_player.h"
#include "engine/ui/ui_draw_list.h"

namespace kage {

class AudioClip;

// Where a picture goes on a surface, in pixels from the top-left.
struct VideoRect {
  float x = 0, y = 0, width = 0, height = 0;
  bool operator==(const VideoRect&) const = default;
};

class VideoPlayback : public EngineSystem {
 public:
  static constexpr int kOrder = 250;
  // Apart from the UI toolkit's atlases (1, 2, ...).
  static constexpr uint32_t kTextureId = 0x76696400;

  // display false: headless, every Play ends at once.
  explicit VideoPlayback(bool display);
  ~VideoPlayback() override;
  VideoPlayback(const VideoPlayback&) = delete;
  VideoPlayback& operator=(const VideoPlayback&) = delete;

  // The newest live module, or null.
  static VideoPlayback* Current();

  // Plays on the current module. path is relative to the assets folder (a
  // bare file name is also looked for in its "video" folder) or absolute.
  // onFinished runs exactly once: when the video ends or is cancelled, or,
  // inside this call, when it cannot play (headless, no module, unreadable
  // file: logged). Returns whether it is playing now. A video already
  // playing is stopped first (its onFinished runs). onFinished may run after
  // the caller's scene has gone: capture Refs, not raw pointers. Its sound
  // plays at soundVolume (0..1).
  static bool PlayFullScreen(const std::filesystem::path& path, std::function<void()> onFinished = {},
                             float soundVolume = 1.0f);
  static bool IsPlaying();

  bool Play(const std::filesystem::path& path, std::function<void()> onFinished = {}, float soundVolume = 1.0f);
  // Ends the video now; its onFinished runs.
  void Stop();
  bool playing() const { return playing_; }
  // Seconds of the video shown so far.
  double elapsed() const { return elapsed_; }
  // The picture on screen now (valid while playing).
  const VideoFrame& frame() const { return shown_; }
  // The video's sound.
  const AudioVoice& sound() const { return sound_; }

  // Mouse and touch presses: the window's pointer source hands them here as
  // well as to the UI, so a tap cancels the video.
  void QueuePointer(const PointerEvent& e);

  // Renderer hook: what to draw over everything on a surface of this size,
  // or null when no video plays.
  const UiDrawList* Overlay(int surfaceWidth, int surfaceHeight);

  // The largest rect of the video's aspect that fits the surface, centred;
  // the rest of the surface is black bars.
  static VideoRect Letterbox(int videoWidth, int videoHeight, int surfaceWidth, int surfaceHeight);

  // Moves the video on by realSeconds: picks the last picture due by then
  // and ends the video after its last frame. PresentFrame calls it with the
  // frame's real delta.
  void Advance(double realSeconds);

  void BeginFrame() override;    // cancel on input (after the input stage)
  void PresentFrame() override;  // advance

 private:
  void Finish();
  void LoadSound(const std::filesystem::path& file);

  bool display_;
  bool playing_ = false;
  bool started_ = false;  // the first picture has been on screen for a frame
  bool cancelRequested_ = false;
  double elapsed_ = 0.0;
  double end_ = 0.0;  // when the last picture has been shown for its span
  bool haveNext_ = false;
  VideoPlayer player_;
  VideoFrame shown_;
  VideoFrame next_;
  UiTexture texture_;
  UiDrawList overlay_;
  std::shared_ptr<AudioClip> track_;  // null for a silent video
  AudioVoice sound_{"VideoPlayback"};
  std::function<void()> onFinished_;
  VideoPlayback* previous_ = nullptr;
};

}  // namespace kage
