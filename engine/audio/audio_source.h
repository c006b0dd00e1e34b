#pragma once
#include <memory>
#include <string>

#include "engine/core/behaviour.h"

namespace kage {

class AudioClip;
class AudioSystem;

// Plays one clip at a time. The playhead is advanced by the AudioSystem each
// frame in real time; a source that is disabled or destroyed stops.
class AudioSource : public Behaviour {
 public:
  AudioSource();
  ~AudioSource() override;

  // Plays on every enable when set (and a clip is there).
  bool playOnAwake = false;

  // A different clip stops what was playing.
  void SetClip(std::shared_ptr<AudioClip> clip);
  const std::shared_ptr<AudioClip>& clip() const { return clip_; }
  void SetLoop(bool loop);
  bool loop() const { return loop_; }
  // Clamped to 0..3; the playhead moves at this rate.
  void SetPitch(float pitch);
  float pitch() const { return pitch_; }
  // Clamped to 0..1.
  void SetVolume(float volume);
  float volume() const { return volume_; }
  void SetMute(bool mute);
  bool mute() const { return mute_; }

  // From the start; replaces whatever was playing.
  void Play();
  void Stop();
  bool isPlaying() const { return playing_; }
  // Playhead in seconds.
  float time() const { return static_cast<float>(time_); }

  // "/Path/To/Object", with "#k" when the object carries several sources.
  std::string TraceName() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class AudioSystem;
  void Record(const char* event) const;
  void Changed();
  void Halt(bool record);

  std::shared_ptr<AudioClip> clip_;
  bool loop_ = false;
  float pitch_ = 1.0f;
  float volume_ = 1.0f;
  bool mute_ = false;
  bool playing_ = false;
  double time_ = 0.0;
  AudioSystem* system_ = nullptr;  // the system that knows this source, set on first Play
};

}  // namespace kage
