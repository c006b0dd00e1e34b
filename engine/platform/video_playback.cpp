#include "engine/platform/video_playback.h"

#include <algorithm>
#include <cmath>
#include <system_error>
#include <utility>

#include "engine/assets/assets.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/platform/engine_modules.h"
#include "engine/platform/runtime.h"
#include "engine/platform/video_sound_track.h"

namespace kage {
namespace {

VideoPlayback* gCurrent = nullptr;

const bool kRegistered =
    RegisterEngineModule({"video", VideoPlayback::kOrder, [](ModuleContext& c) -> std::unique_ptr<EngineSystem> {
                            return std::make_unique<VideoPlayback>(!c.options.headless);
                          }});

std::filesystem::path Resolve(const std::filesystem::path& path) {
  if (path.is_absolute()) return path;
  const std::filesystem::path root = Assets::Root();
  std::error_code ec;
  if (!path.has_parent_path() && !std::filesystem::exists(root / path, ec)) return root / "video" / path;
  return root / path;
}

// Videos come from the assets folder only: the path, links followed, stays inside it.
bool InsideAssets(const std::filesystem::path& file) {
  std::error_code ec;
  const auto root = std::filesystem::weakly_canonical(Assets::Root(), ec);
  if (ec) return false;
  const auto full = std::filesystem::weakly_canonical(file, ec);
  if (ec) return false;
  const auto rel = full.lexically_relative(root);
  return !rel.empty() && *rel.begin() != ".." && !rel.is_absolute();
}

// Input that means "skip": anything pressed this frame. Releases and motion do not count.
bool AnyPress(const InputSystem& input) {
  for (const InputEvent& e : input.AppliedEvents())
    if (e.kind == InputEvent::Kind::KeyDown || e.kind == InputEvent::Kind::PadButtonDown ||
        e.kind == InputEvent::Kind::ButtonDown)
      return true;
  return false;
}

}  // namespace

VideoPlayback::VideoPlayback(bool display) : display_(display) {
  (void)kRegistered;
  texture_.id = kTextureId;
  previous_ = gCurrent;
  gCurrent = this;
}

VideoPlayback::~VideoPlayback() {
  if (gCurrent == this) gCurrent = previous_;
}

VideoPlayback* VideoPlayback::Current() { return gCurrent; }

bool VideoPlayback::PlayFullScreen(const std::filesystem::path& path, std::function<void()> onFinished,
                                   float soundVolume) {
  if (VideoPlayback* v = Current()) return v->Play(path, std::move(onFinished), soundVolume);
  if (onFinished) onFinished();
  return false;
}

bool VideoPlayback::IsPlaying() {
  const VideoPlayback* v = Current();
  return v && v->playing();
}

bool VideoPlayback::Play(const std::filesystem::path& path, std::function<void()> onFinished, float soundVolume) {
  if (playing_) Stop();
  onFinished_ = std::move(onFinished);
  sound_.volume = std::clamp(soundVolume, 0.0f, 1.0f);
  const std::filesystem::path file = Resolve(path);
  if (!InsideAssets(file)) {
    Log::Warning("video: {}: lies outside the assets folder", path.string());
    Finish();
    return false;
  }
  if (!display_) {
    // Nothing to show, so the video ends at once; its sound starts and is cut with it.
    LoadSound(file);
    sound_.Play(track_);
    Finish();
    return false;
  }
  std::string error;
  if (!player_.Open(file, error) || !player_.NextFrame(shown_)) {
    Log::Warning("video: {}", error.empty() ? path.string() + ": no picture in the file" : error);
    Finish();
    return false;
  }
  LoadSound(file);
  playing_ = true;
  started_ = false;
  cancelRequested_ = false;
  elapsed_ = 0.0;
  end_ = player_.duration();
  haveNext_ = player_.NextFrame(next_);
  texture_.width = shown_.width;
  texture_.height = shown_.height;
  texture_.rgba = shown_.rgba;
  ++texture_.version;
  return true;
}

void VideoPlayback::LoadSound(const std::filesystem::path& file) {
  std::string error;
  track_ = VideoSoundTrack::Decode(file, error);
  // A sound that cannot be decoded leaves the picture to play silent.
  if (!error.empty()) Log::Warning("video: {}", error);
}

void VideoPlayback::Stop() {
  if (playing_) Finish();
}

void VideoPlayback::Finish() {
  playing_ = false;
  haveNext_ = false;
  cancelRequested_ = false;
  player_.Close();
  sound_.Stop();
  track_.reset();
  // The callback may start another video; it owns onFinished_ from here on.
  std::function<void()> done = std::move(onFinished_);
  onFinished_ = nullptr;
  if (done) done();
}

void VideoPlayback::QueuePointer(const PointerEvent& e) {
  if (playing_ && e.kind == PointerEvent::Kind::Down) cancelRequested_ = true;
}

void VideoPlayback::Advance(double realSeconds) {
  if (!playing_) return;
  elapsed_ += std::max(0.0, realSeconds);
  // Half a millisecond of slack: a 60 Hz clock and 25 fps pictures meet on
  // exact multiples that floating point lands on either side of.
  constexpr double kSlack = 0.0005;
  bool moved = false;
  while (haveNext_ && next_.pts <= elapsed_ + kSlack) {
    std::swap(shown_, next_);
    moved = true;
    haveNext_ = player_.NextFrame(next_);
  }
  if (moved) {
    texture_.width = shown_.width;
    texture_.height = shown_.height;
    texture_.rgba = shown_.rgba;
    ++texture_.version;
  }
  if (haveNext_) return;
  // The last picture stays up for one frame's span, or to the container's end.
  const double rate = player_.frameRate();
  end_ = std::max(player_.duration(), shown_.pts + (rate > 0 ? 1.0 / rate : 0.0));
  if (elapsed_ + kSlack >= end_) Finish();
}

void VideoPlayback::BeginFrame() {
  if (!playing_) return;
  const bool pressed = Input::current && AnyPress(*Input::current);
  if (pressed || cancelRequested_) Stop();
}

void VideoPlayback::PresentFrame() {
  if (!playing_) return;
  // The frame that put the video up took its time before the video began.
  Advance(started_ ? Time::unscaledDeltaTime : 0.0);
  // The sound starts with the first picture on screen; both then run on
  // the same real-time clock.
  if (!started_ && playing_) sound_.Play(track_);
  started_ = true;
}

const UiDrawList* VideoPlayback::Overlay(int surfaceWidth, int surfaceHeight) {
  if (!playing_) return nullptr;
  overlay_.Clear();
  const float w = static_cast<float>(std::max(surfaceWidth, 0));
  const float h = static_cast<float>(std::max(surfaceHeight, 0));
  UiQuad back;
  back.min = Vec2(0.0f);
  back.max = Vec2(w, h);
  back.color = Color{0.0f, 0.0f, 0.0f, 1.0f};
  overlay_.quads.push_back(back);
  const VideoRect r = Letterbox(texture_.width, texture_.height, surfaceWidth, surfaceHeight);
  UiQuad picture;
  picture.min = Vec2(r.x, r.y);
  picture.max = Vec2(r.x + r.width, r.y + r.height);
  picture.color = Color{1.0f, 1.0f, 1.0f, 1.0f};
  picture.texture = &texture_;
  overlay_.quads.push_back(picture);
  return &overlay_;
}

VideoRect VideoPlayback::Letterbox(int videoWidth, int videoHeight, int surfaceWidth, int surfaceHeight) {
  const float sw = static_cast<float>(std::max(surfaceWidth, 0));
  const float sh = static_cast<float>(std::max(surfaceHeight, 0));
  if (videoWidth <= 0 || videoHeight <= 0) return {0, 0, sw, sh};
  const float scale = std::min(sw / static_cast<float>(videoWidth), sh / static_cast<float>(videoHeight));
  // Whole pixels, so the bars have clean edges.
  const float w = std::min(sw, std::round(static_cast<float>(videoWidth) * scale));
  const float h = std::min(sh, std::round(static_cast<float>(videoHeight) * scale));
  return {std::floor((sw - w) * 0.5f), std::floor((sh - h) * 0.5f), w, h};
}

}  // namespace kage
