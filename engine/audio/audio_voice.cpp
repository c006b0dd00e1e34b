/*
 * Plays a clip with no game object, using the same system clock and trace as sources. Play looks
 * up the current system each time, so a voice can move between systems.
 */
#include "engine/audio/audio_voice.h"

#include <utility>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/audio_trace.h"
#include "engine/core/time.h"

namespace kage {

AudioVoice::AudioVoice(std::string traceName) : traceName_(std::move(traceName)) {}

AudioVoice::~AudioVoice() {
  if (system_) system_->VoiceGone(*this);
}

void AudioVoice::Play(std::shared_ptr<AudioClip> clip) {
  // Stopping first lets the "stop" event name the old clip.
  Stop();
  AudioSystem* system = AudioSystem::Current();
  // The old system must drop its pointer before system_ is overwritten, or it would outlive the
  // voice there.
  if (system_ && system_ != system) system_->VoiceGone(*this);
  system_ = system;
  clip_ = std::move(clip);
  time_ = 0.0;
  if (!clip_) return;
  // Without a system the play is still traced, but no "stop" follows.
  playing_ = system_ != nullptr;
  if (system_) system_->VoicePlay(*this);
  Record("play");
}

void AudioVoice::Stop() {
  if (!playing_) return;
  Record("stop");
  playing_ = false;
  time_ = 0.0;
  if (system_) system_->VoiceStop(*this);
}

void AudioVoice::Record(const char* event) const {
  AudioEvent e;
  e.frame = Time::frameCount;
  e.time = Time::time;
  e.source = traceName_;
  e.event = event;
  e.clip = clip_ ? clip_->name : "";
  e.volume = volume;
  AudioTrace::Record(std::move(e));
}

}  // namespace kage
