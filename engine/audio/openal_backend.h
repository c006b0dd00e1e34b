#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_backend.h"

// OpenAL Soft 1.19 names its handle structs this way.
struct ALCdevice_struct;
struct ALCcontext_struct;

namespace kage {

class AudioClip;

// Mirrors the sources' state to OpenAL Soft. AL sources come from a pool and
// belong to an AudioSource (or an engine AudioVoice) only while it plays; one buffer per clip, made on
// first play and freed once the clip is gone.
class OpenALBackend : public AudioBackend {
 public:
  // Null with error when the device or the context cannot be opened.
  static std::unique_ptr<OpenALBackend> Open(const std::string& deviceName, std::string& error);
  ~OpenALBackend() override;

  void Play(const AudioSource& s) override;
  void Stop(const AudioSource& s, bool cut) override;
  void Apply(const AudioSource& s) override;
  void Release(const AudioSource& s) override;
  void PlayVoice(const AudioVoice& v) override;
  void StopVoice(const AudioVoice& v, bool cut) override;
  void SetMasterVolume(float volume) override;
  void Update() override;

  size_t BufferCount() const { return buffers_.size(); }

 private:
  struct Buffer {
    std::weak_ptr<AudioClip> clip;
    unsigned id = 0;
  };
  struct Draining {  // a finished source whose tail is still sounding
    unsigned id = 0;
    std::shared_ptr<AudioClip> clip;
  };
  struct Settings {
    bool loop = false;
    float pitch = 1.0f;
    float gain = 1.0f;
  };
  static Settings SettingsOf(const AudioSource& s);
  OpenALBackend(ALCdevice_struct* device, ALCcontext_struct* context) : device_(device), context_(context) {}
  void MakeCurrent();
  unsigned BufferFor(const std::shared_ptr<AudioClip>& clip);
  unsigned TakeSource();
  void Recycle(unsigned id);
  void ApplyTo(unsigned id, const Settings& settings);
  // owner: the AudioSource or AudioVoice the AL source plays for.
  void Start(const void* owner, const std::shared_ptr<AudioClip>& clip, const Settings& settings);
  void Halt(const void* owner, const std::shared_ptr<AudioClip>& clip, bool cut);
  void CheckError(const char* what);

  ALCdevice_struct* device_ = nullptr;
  ALCcontext_struct* context_ = nullptr;
  std::unordered_map<const void*, unsigned> active_;
  std::vector<Draining> draining_;
  std::vector<unsigned> free_;
  std::unordered_map<const AudioClip*, Buffer> buffers_;
  bool warned_ = false;
};

}  // namespace kage
