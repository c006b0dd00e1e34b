#pragma once
// A clip the engine plays itself, outside any scene (a video's sound). It
// runs on the AudioSystem's clock and backend like an AudioSource, once
// through at `volume`, and its plays and stops go into the audio trace
// under its own name instead of an object path.
#include <memory>
#include <string>

namespace kage {

class AudioClip;
class AudioSystem;

class AudioVoice {
 public:
  explicit AudioVoice(std::string traceName);
  ~AudioVoice();
  AudioVoice(const AudioVoice&) = delete;
  AudioVoice& operator=(const AudioVoice&) = delete;

  // From the start on the current AudioSystem; replaces what was playing.
  void Play(std::shared_ptr<AudioClip> clip);
  // Cuts the sound; recorded only when it was playing.
  void Stop();
  bool isPlaying() const { return playing_; }
  // Playhead in seconds.
  double time() const { return time_; }
  const std::shared_ptr<AudioClip>& clip() const { return clip_; }
  const std::string& traceName() const { return traceName_; }

  float volume = 1.0f;  // 0..1, taken when Play starts it

 private:
  friend class AudioSystem;
  void Record(const char* event) const;

  std::string traceName_;
  std::shared_ptr<AudioClip> clip_;
  bool playing_ = false;
  double time_ = 0.0;
  AudioSystem* system_ = nullptr;  // the system it plays on, set by Play
};

}  // namespace kage
