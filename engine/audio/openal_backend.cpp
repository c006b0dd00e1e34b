/*
 * Mirrors the system's sources and voices to an OpenAL device. Start binds an owner's address to
 * an AL source in active_; Halt either recycles that source into free_ or moves it to draining_ to
 * finish its tail, and Update recycles it once it has. Sample buffers are shared per clip and
 * deleted when the clip is gone. Public calls that touch AL make this backend's context current
 * first.
 */
#include "engine/audio/openal_backend.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_voice.h"
#include "engine/core/log.h"

namespace kage {

std::unique_ptr<OpenALBackend> OpenALBackend::Open(const std::string& deviceName, std::string& error) {
  ALCdevice* device = alcOpenDevice(deviceName.empty() ? nullptr : deviceName.c_str());
  if (!device) {
    error = deviceName.empty() ? "no default audio device" : "cannot open audio device \"" + deviceName + "\"";
    return nullptr;
  }
  ALCcontext* context = alcCreateContext(device, nullptr);
  if (!context || alcMakeContextCurrent(context) != ALC_TRUE) {
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    error = "cannot create an audio context";
    return nullptr;
  }
  // Clears any pending error so that later checks do not report it.
  alGetError();
  return std::unique_ptr<OpenALBackend>(new OpenALBackend(device, context));
}

OpenALBackend::~OpenALBackend() {
  MakeCurrent();
  // Sources in all three states are stopped and detached before the buffers go, since OpenAL
  // refuses to delete a buffer still attached to a source. The context is then released before it
  // is destroyed, and the device closes last.
  std::vector<unsigned> all = free_;
  for (auto& [src, id] : active_) all.push_back(id);
  for (auto& d : draining_) all.push_back(d.id);
  for (unsigned id : all) {
    alSourceStop(id);
    alSourcei(id, AL_BUFFER, 0);
  }
  if (!all.empty()) alDeleteSources(static_cast<ALsizei>(all.size()), all.data());
  for (auto& [clip, b] : buffers_) alDeleteBuffers(1, &b.id);
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(context_);
  alcCloseDevice(device_);
}

void OpenALBackend::MakeCurrent() {
  // Several worlds may each hold a context; AL calls go to the current one.
  if (alcGetCurrentContext() != context_) alcMakeContextCurrent(context_);
}

void OpenALBackend::CheckError(const char* what) {
  const ALenum e = alGetError();
  // Only the first error is logged, or a lasting fault would fill the log every frame.
  if (e == AL_NO_ERROR || warned_) return;
  warned_ = true;
  Log::Warning("OpenAL error 0x{:x} in {}", static_cast<unsigned>(e), what);
}

// Returns the clip's AL buffer, uploading it on first use, or 0 when there is nothing to play. The
// samples() call here is what decodes an Ogg clip.
unsigned OpenALBackend::BufferFor(const std::shared_ptr<AudioClip>& clip) {
  auto it = buffers_.find(clip.get());
  if (it != buffers_.end()) {
    // The key is a bare address, so the weak pointer must confirm it is still the same clip.
    if (it->second.clip.lock() == clip) return it->second.id;
    alDeleteBuffers(1, &it->second.id);  // a dead clip's address reused
    buffers_.erase(it);
  }
  if (clip->samples().empty()) return 0;
  ALuint id = 0;
  alGenBuffers(1, &id);
  if (alGetError() != AL_NO_ERROR) return 0;
  const ALenum format = clip->channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
  // The size is in bytes: one second of stereo at 44100 Hz is 88200 samples, 176400 bytes.
  alBufferData(id, format, clip->samples().data(), static_cast<ALsizei>(clip->samples().size() * sizeof(int16_t)),
               clip->sampleRate);
  if (alGetError() != AL_NO_ERROR) {
    alDeleteBuffers(1, &id);
    CheckError("alBufferData");
    return 0;
  }
  buffers_[clip.get()] = {clip, id};
  return id;
}

unsigned OpenALBackend::TakeSource() {
  if (!free_.empty()) {
    // Recycled sources keep the relative and position settings made below, so these are set once.
    unsigned id = free_.back();
    free_.pop_back();
    return id;
  }
  ALuint id = 0;
  alGenSources(1, &id);
  if (alGetError() != AL_NO_ERROR) return 0;  // out of voices: this one stays silent
  // Sounds are not placed in space: listener-relative at the origin.
  alSourcei(id, AL_SOURCE_RELATIVE, AL_TRUE);
  alSource3f(id, AL_POSITION, 0.0f, 0.0f, 0.0f);
  return id;
}

void OpenALBackend::Recycle(unsigned id) {
  alSourceStop(id);
  // Detaching the buffer lets Update delete it later; stopping comes first because a playing
  // source does not accept a buffer change.
  alSourcei(id, AL_BUFFER, 0);
  free_.push_back(id);
}

OpenALBackend::Settings OpenALBackend::SettingsOf(const AudioSource& s) {
  // A clip played at no speed makes no sound, so it is silenced instead.
  return {s.loop(), s.pitch(), s.mute() || s.pitch() <= 0.0f ? 0.0f : s.volume()};
}

void OpenALBackend::ApplyTo(unsigned id, const Settings& settings) {
  alSourcei(id, AL_LOOPING, settings.loop ? AL_TRUE : AL_FALSE);
  // OpenAL takes no pitch of 0.
  alSourcef(id, AL_PITCH, std::max(settings.pitch, 1e-3f));
  alSourcef(id, AL_GAIN, settings.gain);
}

void OpenALBackend::Start(const void* owner, const std::shared_ptr<AudioClip>& clip, const Settings& settings) {
  MakeCurrent();
  unsigned id = 0;
  if (auto it = active_.find(owner); it != active_.end()) {
    id = it->second;
    // A replay reuses the owner's source, which must be stopped before its buffer is replaced.
    alSourceStop(id);
  } else {
    id = TakeSource();
    // No entry is made in active_, so later Apply and Halt calls for this owner do nothing.
    if (!id) return;
    active_[owner] = id;
  }
  const unsigned buffer = clip ? BufferFor(clip) : 0;
  alSourcei(id, AL_BUFFER, static_cast<ALint>(buffer));
  ApplyTo(id, settings);
  if (buffer) alSourcePlay(id);
  CheckError("play");
}

// With cut false the source leaves active_ but keeps sounding, and the owner can start again on
// another source. Without a clip it is recycled at once.
void OpenALBackend::Halt(const void* owner, const std::shared_ptr<AudioClip>& clip, bool cut) {
  auto it = active_.find(owner);
  if (it == active_.end()) return;
  MakeCurrent();
  if (cut || !clip) {
    Recycle(it->second);
  } else {
    draining_.push_back({it->second, clip});
  }
  active_.erase(it);
  CheckError("stop");
}

void OpenALBackend::Play(const AudioSource& s) { Start(&s, s.clip(), SettingsOf(s)); }

void OpenALBackend::Stop(const AudioSource& s, bool cut) { Halt(&s, s.clip(), cut); }

void OpenALBackend::Apply(const AudioSource& s) {
  auto it = active_.find(&s);
  // A draining source is no longer in active_, so its last settings stay.
  if (it == active_.end()) return;
  MakeCurrent();
  ApplyTo(it->second, SettingsOf(s));
  CheckError("source settings");
}

void OpenALBackend::Release(const AudioSource& s) { Stop(s, true); }

void OpenALBackend::PlayVoice(const AudioVoice& v) {
  Settings s;
  // The volume is read here once; changing it later has no effect until the next Play.
  s.gain = v.volume;
  Start(&v, v.clip(), s);
}

void OpenALBackend::StopVoice(const AudioVoice& v, bool cut) { Halt(&v, v.clip(), cut); }

void OpenALBackend::SetMasterVolume(float volume) {
  MakeCurrent();
  alListenerf(AL_GAIN, volume);
  CheckError("listener gain");
}

void OpenALBackend::Update() {
  MakeCurrent();
  for (size_t k = 0; k < draining_.size();) {
    // Starting from stopped means a failed query recycles the source instead of keeping it
    // forever.
    ALint state = AL_STOPPED;
    alGetSourcei(draining_[k].id, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) {
      ++k;
      continue;
    }
    Recycle(draining_[k].id);
    draining_[k] = std::move(draining_.back());
    draining_.pop_back();
  }
  // Clips nobody holds any more give their buffers back; no AL source refers to them.
  std::erase_if(buffers_, [](auto& entry) {
    // This runs after the loop above, where Recycle has detached the buffers of finished sources.
    if (!entry.second.clip.expired()) return false;
    alDeleteBuffers(1, &entry.second.id);
    return true;
  });
  CheckError("update");
}

}  // namespace kage
