#pragma once
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/world.h"

namespace kage {

class AudioBackend;
class AudioSource;
class AudioVoice;

enum class AudioBackendKind { Null, OpenAL };

// The one audio system of a World. Both backends share the state and the
// playback clock; OpenAL only mirrors it to the device. If the device cannot
// be opened the system runs silent on the null backend.
class AudioSystem : public EngineSystem {
 public:
  // deviceName empty: the default device.
  explicit AudioSystem(AudioBackendKind kind = AudioBackendKind::Null, const std::string& deviceName = "");
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  // The newest live system, or null.
  static AudioSystem* Current();

  // The backend in use (Null after a failed OpenAL open).
  AudioBackendKind backend() const { return kind_; }
  AudioBackendKind requestedBackend() const { return requested_; }

  // Listener gain over every source, 0..1.
  void SetMasterVolume(float volume);
  float masterVolume() const { return masterVolume_; }

  // Playing sources; the engine's own voices are not counted.
  size_t PlayingCount() const { return playing_.size(); }

  // Advances every playing source by the frame's real delta times its pitch,
  // and every voice by the real delta.
  void PresentFrame() override;

 private:
  friend class AudioSource;
  void SourcePlay(AudioSource& s);
  void SourceStop(AudioSource& s);
  void SourceChanged(AudioSource& s);
  void SourceGone(AudioSource& s);
  friend class AudioVoice;
  void VoicePlay(AudioVoice& v);
  void VoiceStop(AudioVoice& v);
  void VoiceGone(AudioVoice& v);
  void AdvanceVoices(double dt);

  AudioBackendKind requested_;
  AudioBackendKind kind_;
  std::unique_ptr<AudioBackend> backend_;
  std::unordered_set<AudioSource*> known_;
  std::vector<AudioSource*> playing_;
  std::unordered_set<AudioVoice*> knownVoices_;
  std::vector<AudioVoice*> playingVoices_;
  float masterVolume_ = 1.0f;
  AudioSystem* previous_ = nullptr;
};

}  // namespace kage
