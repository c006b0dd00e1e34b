/*
 * Holds one source's settings and play state and forwards them to the AudioSystem that advances
 * the playhead. Play looks the system up and hands the source over; from then on the setters push
 * changes through Changed while it plays, and Halt withdraws it. The system keeps a raw pointer to
 * the source, so the destructor has to report back to it. Events reach the trace through Record,
 * which drops them unless the scene is running.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/audio_trace.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/type_registry.h"

namespace kage {

AudioSource::AudioSource() { SetHooks(kHookNone); }

// If the system died first, its destructor has already set system_ to null, so neither side calls
// a dead one.
AudioSource::~AudioSource() {
  if (system_) system_->SourceGone(*this);
}

// Halts without a trace event while clip_ is still the old clip; the new one stays silent until
// Play.
void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
  if (clip == clip_) return;
  Halt(false);
  clip_ = std::move(clip);
}

void AudioSource::SetLoop(bool loop) {
  if (loop == loop_) return;
  loop_ = loop;
  Changed();
}

void AudioSource::SetPitch(float pitch) {
  // NaN would pass through std::clamp, and infinity would become a limit, so both fall back to 1.
  // Finite values clamp: 5 gives 3, -1 gives 0.
  pitch = std::isfinite(pitch) ? std::clamp(pitch, 0.0f, 3.0f) : 1.0f;
  if (pitch == pitch_) return;
  pitch_ = pitch;
  Changed();
  // Traced for a stopped source too if it has a clip, whereas volume needs a playing one.
  if (clip_) Record("pitch");
}

void AudioSource::SetVolume(float volume) {
  volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f;
  if (volume == volume_) return;
  volume_ = volume;
  Changed();
  // A player's volume change is heard at once on what plays.
  if (playing_) Record("volume");
}

void AudioSource::SetMute(bool mute) {
  if (mute == mute_) return;
  mute_ = mute;
  Changed();
  Record(mute ? "mute" : "unmute");
}

void AudioSource::Play() {
  GameObject* go = gameObject();
  if (!go || !IsEnabled() || !go->activeInHierarchy() || IsMarkedForDestroy()) {
    Log::Warning("{}: cannot play a disabled AudioSource", go ? TraceName() : std::string("AudioSource"));
    return;
  }
  if (!system_) {
    system_ = AudioSystem::Current();
    if (!system_) Log::Warning("{}: no AudioSystem, the clip will not advance", TraceName());
  }
  time_ = 0.0;
  // Without a clip the source goes to SourceStop, which still registers it with the system, and
  // "play" is recorded with an empty clip name.
  playing_ = clip_ != nullptr;
  if (system_) {
    if (playing_)
      system_->SourcePlay(*this);
    else
      system_->SourceStop(*this);
  }
  Record("play");
}

void AudioSource::Stop() { Halt(true); }

// A source that is not playing returns at once, so disabling one after Stop records no second
// "stop".
void AudioSource::Halt(bool record) {
  if (!playing_) return;
  if (record) Record("stop");
  playing_ = false;
  time_ = 0.0;
  if (system_) system_->SourceStop(*this);
}

void AudioSource::OnEnable() {
  if (playOnAwake && clip_) Play();
}

void AudioSource::OnDisable() { Halt(true); }

// A stopped source needs no push: the backend reads all settings afresh when it next plays.
void AudioSource::Changed() {
  if (system_ && playing_) system_->SourceChanged(*this);
}

std::string AudioSource::TraceName() const {
  const GameObject* go = gameObject();
  if (!go) return "";
  std::string path = go->Path();
  int index = -1, count = 0;
  for (const auto& c : go->components()) {
    // The index counts AudioSources before this one, not all components. With a source, another
    // component and a second source, the second gets "#1" and the first "#0"; a lone source gets
    // no suffix.
    if (c.get() == this) index = count;
    if (dynamic_cast<const AudioSource*>(c.get())) ++count;
  }
  if (count > 1 && index >= 0) {
    path += '#';
    path += std::to_string(index);
  }
  return path;
}

void AudioSource::Record(const char* event) const {
  // Sources being built (scene loading, template copies) are not heard yet.
  const GameObject* go = gameObject();
  if (!go || !go->scene() || !go->scene()->running()) return;
  AudioEvent e;
  e.frame = Time::frameCount;
  e.time = Time::time;
  e.source = TraceName();
  e.event = event;
  e.clip = clip_ ? clip_->name : "";
  e.loop = loop_;
  e.pitch = pitch_;
  e.volume = volume_;
  e.muted = mute_;
  AudioTrace::Record(std::move(e));
}

KAGE_REGISTER(AudioSource, Behaviour) {
  t.Property("clip", &AudioSource::clip, &AudioSource::SetClip);
  t.Property("loop", &AudioSource::loop, &AudioSource::SetLoop);
  t.Property("pitch", &AudioSource::pitch, &AudioSource::SetPitch);
  t.Property("volume", &AudioSource::volume, &AudioSource::SetVolume);
  t.Property("mute", &AudioSource::mute, &AudioSource::SetMute);
  t.Field("playOnAwake", &AudioSource::playOnAwake);
  t.ReadOnly("isPlaying", &AudioSource::isPlaying);
  t.Method("Play", &AudioSource::Play);
  t.Method("Stop", &AudioSource::Stop);
}

}  // namespace kage
