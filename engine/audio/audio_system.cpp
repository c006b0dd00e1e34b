/*
 * Keeps the playback clock for sources and voices and tells the backend what to start, change or
 * stop. PresentFrame advances the sources, then the voices, then lets the backend update; a clip's
 * end is decided here by its length, not by asking the device. The known sets hold everything
 * whose system_ may point here, playing or not, while the playing lists hold what the clock moves.
 */
#include "engine/audio/audio_system.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_voice.h"
#include "engine/audio/openal_backend.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace kage {

namespace {
std::vector<AudioSystem*>& LiveSystems() {
  static std::vector<AudioSystem*> systems;
  return systems;
}

// Moves each playing one on; advance returns false for those that ended, which leave the list.
template <class T, class Advance>
void AdvanceEach(std::vector<T*>& playing, Advance advance) {
  // The last entry fills the gap, so k stays put to visit it too: in A, B, C, when A ends the list
  // becomes C, B and C is next. Order is not kept.
  for (size_t k = 0; k < playing.size();) {
    if (advance(*playing[k])) {
      ++k;
      continue;
    }
    playing[k] = playing.back();
    playing.pop_back();
  }
}

// 88200 frames at 44100 Hz give 2.0. A missing clip or a rate of zero gives 0, so it ends on the
// next frame. No decoding is needed, as the frame count is known beforehand.
double Seconds(const AudioClip* clip) {
  return clip && clip->sampleRate > 0 ? static_cast<double>(clip->frames()) / clip->sampleRate : 0.0;
}
}  // namespace

AudioSystem::AudioSystem(AudioBackendKind kind, const std::string& deviceName)
    : requested_(kind), kind_(AudioBackendKind::Null) {
  if (kind == AudioBackendKind::OpenAL) {
    std::string error;
    backend_ = OpenALBackend::Open(deviceName, error);
    if (backend_)
      kind_ = AudioBackendKind::OpenAL;
    else
      Log::Warning("audio: {}; running silent", error);
  }
  // The base class serves as the null backend, so the methods below can use backend_ without a
  // check.
  if (!backend_) backend_ = std::make_unique<AudioBackend>();
  LiveSystems().push_back(this);
}

AudioSystem::~AudioSystem() {
  std::erase(LiveSystems(), this);
  // Sources that outlive the system fall silent and forget it.
  for (AudioSource* s : known_) {
    // The fields are reset directly rather than through SourceGone, which would erase from known_
    // during this loop.
    backend_->Release(*s);
    s->system_ = nullptr;
    s->playing_ = false;
    s->time_ = 0.0;
  }
  for (AudioVoice* v : knownVoices_) {
    backend_->StopVoice(*v, true);
    v->system_ = nullptr;
    v->playing_ = false;
    v->time_ = 0.0;
  }
  backend_.reset();
}

AudioSystem* AudioSystem::Current() {
  auto& systems = LiveSystems();
  return systems.empty() ? nullptr : systems.back();
}

void AudioSystem::SetMasterVolume(float volume) {
  masterVolume_ = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f;
  backend_->SetMasterVolume(masterVolume_);
}

void AudioSystem::PresentFrame() {
  // Real time: audio keeps its pace whatever the time scale.
  const double dt = Time::unscaledDeltaTime;
  AdvanceEach(playing_, [&](AudioSource& s) {
    const double length = Seconds(s.clip_.get());
    s.time_ += dt * s.pitch_;
    if (s.time_ < length) return true;
    // With length 2.0, time 1.95, dt 0.1 and pitch 1.5, the playhead reaches 2.10 and wraps to
    // 0.10. fmod also covers a step longer than the clip; a zero length must not reach it, as the
    // result would be NaN.
    if (s.loop_ && length > 0.0) {
      s.time_ = std::fmod(s.time_, length);
      return true;
    }
    // Reached the end by itself: no trace event, only explicit stops are recorded.
    s.playing_ = false;
    s.time_ = 0.0;
    // Not a cut: the device may lag behind this clock and can play out its tail.
    backend_->Stop(s, false);
    return false;
  });
  AdvanceVoices(dt);
  backend_->Update();
}

void AudioSystem::AdvanceVoices(double dt) {
  AdvanceEach(playingVoices_, [&](AudioVoice& v) {
    v.time_ += dt;
    if (v.time_ < Seconds(v.clip_.get())) return true;
    // Ran out by itself: like a source, not recorded.
    v.playing_ = false;
    v.time_ = 0.0;
    backend_->StopVoice(v, false);
    return false;
  });
}

void AudioSystem::VoicePlay(AudioVoice& v) {
  knownVoices_.insert(&v);
  // A second entry would advance the voice twice per frame.
  if (std::find(playingVoices_.begin(), playingVoices_.end(), &v) == playingVoices_.end()) playingVoices_.push_back(&v);
  backend_->PlayVoice(v);
}

void AudioSystem::VoiceStop(AudioVoice& v) {
  std::erase(playingVoices_, &v);
  backend_->StopVoice(v, true);
}

void AudioSystem::VoiceGone(AudioVoice& v) {
  knownVoices_.erase(&v);
  std::erase(playingVoices_, &v);
  backend_->StopVoice(v, true);
}

void AudioSystem::SourcePlay(AudioSource& s) {
  known_.insert(&s);
  if (std::find(playing_.begin(), playing_.end(), &s) == playing_.end()) playing_.push_back(&s);
  backend_->Play(s);
}

void AudioSystem::SourceStop(AudioSource& s) {
  // A first Play without a clip arrives here, and the destructor must find that source to clear
  // its system_.
  known_.insert(&s);
  std::erase(playing_, &s);
  backend_->Stop(s, true);
}

void AudioSystem::SourceChanged(AudioSource& s) { backend_->Apply(s); }

// Called from the source's destructor, so no list or backend entry may keep its address.
void AudioSystem::SourceGone(AudioSource& s) {
  known_.erase(&s);
  std::erase(playing_, &s);
  backend_->Release(s);
}

}  // namespace kage
