#pragma once
// Output side of the AudioSystem. This base class is the null backend: the
// system keeps all state and the clock, so doing nothing here is enough.

namespace kage {

class AudioSource;
class AudioVoice;

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // Starts the source's clip from the beginning with its current settings.
  virtual void Play(const AudioSource&) {}
  // cut: an explicit stop; otherwise the clock reached the end and the tail may finish.
  virtual void Stop(const AudioSource&, bool /*cut*/) {}
  // Loop, pitch, volume or mute changed while playing.
  virtual void Apply(const AudioSource&) {}
  // The source is going away.
  virtual void Release(const AudioSource&) {}
  // An engine voice: its clip once through at full volume; stops as above.
  virtual void PlayVoice(const AudioVoice&) {}
  virtual void StopVoice(const AudioVoice&, bool /*cut*/) {}
  virtual void SetMasterVolume(float) {}
  // Once a frame, after the clock moved.
  virtual void Update() {}
};

}  // namespace kage
