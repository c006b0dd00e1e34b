/*
 * Turns small integer requests into playback on the scene's audio channels. Constant tables map an
 * index to a clip member and its settings; the play methods look up the entry, resolve the clip
 * and, except for music, start a coroutine that waits out a delay and then sets up the channel.
 * isSoundPlayed and isVoiceOverPlaying are gates that a request closes and that its routine or an
 * early exit must reopen. Volumes go through Mixed, which remembers the designed value of the
 * manager's own channels so that ApplyMix can rescale them when the settings revision changes.
 */
#include "game/audio/sound_manager.h"

#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "game/settings/game_settings.h"

namespace kage {
namespace {

using ClipField = SoundManager::Clip SoundManager::*;
using ListField = SoundManager::ClipList SoundManager::*;

// One track per music index. The clip is a pointer to member, so the constant table can be built
// before a SoundManager exists and is resolved against the instance when played.
struct MusicEntry {
  const char* field;
  ClipField clip;
  // The designed level before the player's setting: 0.65 with a gain of 0.5 reaches the channel as
  // 0.325.
  float volume;
  bool looped;
};

// The position in this table is the ID passed to PlayMusic, from 0 for menuMusic to 5 for
// cutSceneMusic, so reordering rows changes what callers hear.
const MusicEntry kMusic[] = {
    {"menuMusic", &SoundManager::menuMusic, 1.0f, true},
    {"gamePlayMusic", &SoundManager::gamePlayMusic, 0.65f, true},
    {"levelFailMusic", &SoundManager::levelFailMusic, 1.0f, false},
    {"levelSuccessMusic", &SoundManager::levelSuccessMusic, 1.0f, false},
    {"dialogSwitchMusic", &SoundManager::dialogSwitchMusic, 0.65f, true},
    {"cutSceneMusic", &SoundManager::cutSceneMusic, 0.65f, true},
};

// An effect is a single clip or a list drawn from at random.
struct EffectEntry {
  // The name printed in warnings. It has to be a string literal, because WarnOnce keeps a view of
  // it and not a copy.
  const char* field;
  // Exactly one of clip and list is set in each row; PlaySound tests list first and otherwise uses
  // clip.
  ClipField clip;
  ListField list;
  // Seconds before the sound starts, during which the effects gate stays closed.
  float delay;
};

// The delays let a hit sound land on the blow rather than on the button press.
const EffectEntry kEffects[] = {
    {"buttonClickSound", &SoundManager::buttonClickSound, nullptr, 0.0f},
    {"closedDoorSound", &SoundManager::closedDoorSound, nullptr, 0.0f},
    {"swordHitSound01", &SoundManager::swordHitSound01, nullptr, 0.1f},
    {"swordHitSound02", &SoundManager::swordHitSound02, nullptr, 0.1f},
    {"punchSound", &SoundManager::punchSound, nullptr, 0.15f},
    {"kickSound", &SoundManager::kickSound, nullptr, 0.25f},
    {"switchWeaponSound", &SoundManager::switchWeaponSound, nullptr, 0.0f},
    {"surrikenThrowSound", &SoundManager::surrikenThrowSound, nullptr, 0.0f},
    {"arrowReleaseSound", &SoundManager::arrowReleaseSound, nullptr, 1.0f},
    {"arrowHitSound", &SoundManager::arrowHitSound, nullptr, 0.0f},
    {"jumpSound", &SoundManager::jumpSound, nullptr, 0.0f},
    {"defendSound", &SoundManager::defendSound, nullptr, 0.0f},
    {"gotHitSounds", nullptr, &SoundManager::gotHitSounds, 0.0f},
    {"deathSound", nullptr, &SoundManager::deathSound, 0.0f},
    {"weaponSelectionSound", &SoundManager::weaponSelectionSound, nullptr, 0.0f},
    {"itemPicSound", &SoundManager::itemPicSound, nullptr, 0.0f},
};
// The first index past kEffects, whose 16 rows take 0 to 15. PlaySound tests for it before looking
// in the table, so a 17th row would land on 16 and never be reached.
constexpr int kLetterTyping = 16;

// A voice-over is drawn from a list (range > 0) or is a fixed element of it.
struct VoiceEntry {
  const char* field;
  ListField list;
  // Upper limit of the random draw, which DrawClip then folds onto the list's real size. Zero
  // selects the fixed element instead.
  int range;
  size_t element;
};

// The position is the ID passed to PlayVoiceOverSound. IDs 4 and 5 are the first and second
// helpMeVO lines, 6 and 7 the first and second terrifiedVO lines.
const VoiceEntry kVoiceOvers[] = {
    {"fightExpressionsVO", &SoundManager::fightExpressionsVO, 100000, 0},
    {"playerAlertsVO", &SoundManager::playerAlertsVO, 100000, 0},
    {"gotHitSounds", &SoundManager::gotHitSounds, 10000, 0},
    {"deathSound", &SoundManager::deathSound, 10000, 0},
    {"helpMeVO", &SoundManager::helpMeVO, 0, 0},
    {"helpMeVO", &SoundManager::helpMeVO, 0, 1},
    {"terrifiedVO", &SoundManager::terrifiedVO, 0, 0},
    {"terrifiedVO", &SoundManager::terrifiedVO, 0, 1},
};

// Takes the array by reference so that its length is deduced; a plain pointer would not compile.
// The int result compares with signed IDs without a sign conversion.
template <typename T, size_t N>
constexpr int Count(const T (&)[N]) {
  return static_cast<int>(N);
}

// Expects a volume that has already been through Mixed. Every setting is written before Play, so
// nothing is left over from the channel's previous sound.
void PlayOn(AudioSource& s, const SoundManager::Clip& clip, bool looped, float pitch, float volume) {
  s.SetClip(clip);
  s.SetLoop(looped);
  s.SetPitch(pitch);
  s.SetVolume(volume);
  // The footstep channel may still be muted by PlayExtraSound(0).
  s.SetMute(false);
  s.Play();
}

}  // namespace

// Start rather than Awake: the channels are children woken after this
// component, and a source only plays once it is enabled. Start still runs
// before the first frame's updates.
void SoundManager::Start() {
  DontDestroyOnLoad(gameObject());
  // The footstep loop keeps the volume the scene gave it; the mix goes on top.
  if (AudioSource* s = ExtraAudioSource.Get()) s->SetVolume(Mixed(*s, s->volume()));
  // Notes the revision these volumes are based on, so the first Update does not reapply the mix
  // without a change.
  mixRevision = GameSettings::revision();
  PlayMusic(0);
}

void SoundManager::Update() {
  // Comparing one number each frame is enough to notice a settings change, so the settings code
  // needs no link to this class.
  if (mixRevision != GameSettings::revision()) ApplyMix();
}

// Returns the designed volume scaled by the gain of the channel's settings group, and records the
// designed value for the manager's own channels. The groups are searched in order, so the first
// match decides if one source fills two roles.
float SoundManager::Mixed(AudioSource& channel, float designed) {
  const struct {
    const Ref<AudioSource>& channel;
    Setting group;
  } groups[] = {{SoundAudioSource, Setting::EffectsVolume},     {MusicAudioSource, Setting::MusicVolume},
                {VoiceOverAudioSource, Setting::VoiceVolume},   {MultipleVoiceOverAudioSource, Setting::VoiceVolume},
                {ExtraAudioSource, Setting::EffectsVolume}};
  for (const auto& g : groups) {
    if (g.channel.Get() != &channel) continue;
    designedVolumes[&channel] = designed;  // only our own channels, which live as long as we do
    return designed * GameSettings::Gain(g.group);
  }
  // Nothing is recorded here, so a later settings change reaches such a channel only the next time
  // a sound is played on it.
  return designed * GameSettings::Gain(Setting::EffectsVolume);  // a caller's footstep channel
}

// Rescales from the recorded designed volume, not the current one, so repeated changes do not
// compound: 0.65 goes to 0.325 at gain 0.5 and back to 0.65 at gain 1. A channel with no record
// keeps its volume. Mixed writes to the map while the iterator is in use, but only to a key that
// already exists, so the iterator stays valid.
void SoundManager::ApplyMix() {
  mixRevision = GameSettings::revision();
  for (const Ref<AudioSource>* c : {&SoundAudioSource, &MusicAudioSource, &VoiceOverAudioSource,
                                     &MultipleVoiceOverAudioSource, &ExtraAudioSource})
    if (AudioSource* s = c->Get())
      if (auto it = designedVolumes.find(s); it != designedVolumes.end()) s->SetVolume(Mixed(*s, it->second));
}

void SoundManager::PlayMusic(int pMusicID) {
  if (pMusicID < 0 || pMusicID >= Count(kMusic)) return;
  const MusicEntry& m = kMusic[pMusicID];
  Clip clip = CheckedClip(m.field, this->*m.clip);
  AudioSource* channel = Channel("MusicAudioSource", MusicAudioSource);
  // Both are checked before the channel is touched, so a missing clip leaves the current track
  // playing.
  if (!clip || !channel) return;
  channel->SetMute(false);
  channel->SetClip(clip);
  channel->SetVolume(Mixed(*channel, m.volume));
  channel->SetLoop(m.looped);
  channel->Play();
}

// The gate stays closed for the effect's delay, not for its length: ID 8 has a delay of 1 second,
// and other effects asked for in that time are dropped. Each exit that starts no routine has to
// reopen the gate itself, or effects would stay blocked.
void SoundManager::PlaySound(int pSoundID) {
  if (isSoundPlayed) return;
  isSoundPlayed = true;
  // Recorded before the ID is checked, so an out-of-range ID shows up here too; a request dropped
  // at the gate does not.
  mSoundPreviousID = mSoundCurrentID;
  mSoundCurrentID = pSoundID;

  if (pSoundID == kLetterTyping) {
    // Typing never holds the gate, so it cannot block other effects.
    if (Clip clip = CheckedClip("letterTypingSound", letterTypingSound))
      StartCoroutine(PlaySoundWithDelay(clip, 0.0f, false, 1.0f, 1.0f));
    isSoundPlayed = false;
    return;
  }
  if (pSoundID < 0 || pSoundID >= Count(kEffects)) {
    isSoundPlayed = false;
    return;
  }
  const EffectEntry& e = kEffects[pSoundID];
  Clip clip = e.list ? DrawClip(e.field, this->*e.list, 10000) : CheckedClip(e.field, this->*e.clip);
  if (!clip) {
    isSoundPlayed = false;
    return;
  }
  StartCoroutine(PlaySoundWithDelay(clip, e.delay, false, 1.0f, 1.0f));
}

// Follows the same gate pattern as PlaySound, but the routine keeps the gate closed until the line
// has finished.
void SoundManager::PlayVoiceOverSound(int pSoundID) {
  if (isVoiceOverPlaying) return;
  isVoiceOverPlaying = true;
  if (pSoundID < 0 || pSoundID >= Count(kVoiceOvers)) {
    isVoiceOverPlaying = false;
    return;
  }
  const VoiceEntry& v = kVoiceOvers[pSoundID];
  const ClipList& list = this->*v.list;
  Clip clip = v.range > 0 ? DrawClip(v.field, list, v.range) : ElementClip(v.field, list, v.element);
  if (!clip) {
    isVoiceOverPlaying = false;
    return;
  }
  StartCoroutine(PlayVoiceOverSoundWithDelay(clip, 0.0f, false, 1.0f, 1.0f));
}

// Controls the footstep loop without a gate. IDs 1 and 2 start it at pitch 0.5 and 1.0, 0 silences
// it, and 3 makes it audible again at the caller's pitch without restarting it. The pitch argument
// is ignored for every ID but 3.
void SoundManager::PlayExtraSound(int pSoundID, float pitch) {
  switch (pSoundID) {
    case 0:
      // Muted, not stopped: the loop keeps its place for when play resumes.
      if (AudioSource* s = Channel("ExtraAudioSource", ExtraAudioSource)) s->SetMute(true);
      break;
    case 1:
    case 2:
      if (Clip clip = CheckedClip("footStepsSound", footStepsSound))
        StartCoroutine(PlayExtraSoundWithDelay(clip, 0.0f, true, pSoundID == 1 ? 0.5f : 1.0f, 1.0f));
      break;
    case 3:
      if (AudioSource* s = Channel("ExtraAudioSource", ExtraAudioSource)) {
        s->SetPitch(pitch);
        s->SetMute(false);
      }
      break;
    default: break;
  }
}

// Plays footsteps on a channel the caller owns: 0 loops them at pitch 0.75, 1 at pitch 1.0, and
// 100 stops the channel. Other IDs do nothing.
void SoundManager::PlaySoundWithAudioSource(AudioSource* pAudioSource, int soundID) {
  if (!pAudioSource) return;
  if (soundID == 100) {
    pAudioSource->Stop();
    return;
  }
  if (soundID != 0 && soundID != 1) return;
  if (Clip clip = CheckedClip("footStepsSound", footStepsSound))
    StartCoroutine(PlaySoundWithDelay(Ref<AudioSource>(pAudioSource), clip, 0.0f, true, soundID == 0 ? 0.75f : 1.0f,
                                      1.0f));
}

void SoundManager::PlayMultipleVoiceOverSound(int pSoundID) {
  if (!isMultipleVoiceOverPlaying) isMultipleVoiceOverPlaying = pSoundID == 0;
}

// ---- delayed routines ----------------------------------------------------

Routine SoundManager::PlaySoundWithDelay(Clip pSound, float pDelay, bool pLooped, float pPitch, float volum) {
  co_await WaitForSeconds{pDelay};
  if (AudioSource* s = Channel("SoundAudioSource", SoundAudioSource))
    PlayOn(*s, pSound, pLooped, pPitch, Mixed(*s, volum));
  // Reached even when the channel is missing, so a scene error cannot leave the gate closed.
  isSoundPlayed = false;
}

// Leaves isSoundPlayed alone, so footsteps on a caller's channel neither wait for the effects gate
// nor open it.
Routine SoundManager::PlaySoundWithDelay(Ref<AudioSource> pAudioSource, Clip pSound, float pDelay, bool pLooped,
                                         float pPitch, float volum) {
  co_await WaitForSeconds{pDelay};
  // The caller's channel may have gone while we waited.
  if (AudioSource* s = pAudioSource.Get()) PlayOn(*s, pSound, pLooped, pPitch, Mixed(*s, volum));
}

// The clip must not be null, since its length is read; PlayVoiceOverSound checks that first.
// Holding it by value keeps it alive through the waits. Without a channel the length wait is
// skipped and the gate reopens after the delay.
Routine SoundManager::PlayVoiceOverSoundWithDelay(Clip pSound, float pDelay, bool pLooped, float pPitch,
                                                  float volum) {
  co_await WaitForSeconds{pDelay};
  if (AudioSource* s = Channel("VoiceOverAudioSource", VoiceOverAudioSource)) {
    PlayOn(*s, pSound, pLooped, pPitch, Mixed(*s, volum));
    // Holding the gate for the whole line keeps voice-overs from cutting each other off.
    co_await WaitForSeconds{pSound->length()};
  }
  isVoiceOverPlaying = false;
}

Routine SoundManager::PlayVoiceOverSoundsWithDelay(ClipList pSound, float pDelay, int pLooped, float pPitch,
                                                   float volum) {
  for (int pass = 0; pass < pLooped; ++pass) {
    for (const Clip& clip : pSound) {
      co_await WaitForSeconds{pDelay};
      AudioSource* s = Channel("MultipleVoiceOverAudioSource", MultipleVoiceOverAudioSource);
      if (!s) {
        isMultipleVoiceOverPlaying = false;
        co_return;
      }
      if (!clip) continue;
      // The sequence leaves the channel's looping as the scene set it.
      s->SetClip(clip);
      s->SetPitch(pPitch);
      s->SetVolume(Mixed(*s, volum));
      s->SetMute(false);
      s->Play();
      co_await WaitForSeconds{clip->length()};
    }
  }
  isMultipleVoiceOverPlaying = false;
}

Routine SoundManager::PlayExtraSoundWithDelay(Clip pSound, float pDelay, bool pLooped, float pPitch, float volum) {
  co_await WaitForSeconds{pDelay};
  AudioSource* s = Channel("ExtraAudioSource", ExtraAudioSource);
  if (!s) co_return;
  PlayOn(*s, pSound, pLooped, pPitch, Mixed(*s, volum));
  co_await WaitForSeconds{pSound->length()};
}

// ---- scene errors --------------------------------------------------------

void SoundManager::WarnOnce(std::string_view field, std::string_view problem) {
  // Only the field is the key, so a second, different problem on the same field stays silent:
  // after helpMeVO is reported for a missing element 0, a missing element 1 is not logged.
  if (!warnedFields.insert(field).second) return;
  Log::Warning("SoundManager on {}: {} {}; the sound is skipped", gameObject() ? gameObject()->Path() : "?", field,
               problem);
}

// Warns but still returns the null clip, so callers have to test the result.
SoundManager::Clip SoundManager::CheckedClip(std::string_view field, const Clip& clip) {
  if (!clip) WarnOnce(field, "has no clip");
  return clip;
}

SoundManager::Clip SoundManager::DrawClip(std::string_view field, const ClipList& list, int range) {
  // Has to come before the draw, because a remainder by a size of zero is undefined.
  if (list.empty()) {
    WarnOnce(field, "is empty");
    return nullptr;
  }
  // The remainder keeps the index inside the list whatever its size: a draw of 7 on three clips
  // gives index 1.
  const Clip& clip = list[static_cast<size_t>(Random::Range(0, range)) % list.size()];
  if (!clip) WarnOnce(field, "holds an empty element");
  return clip;
}

// Returns null both for a list that is too short and for an empty slot. A one-clip list asked for
// element 1 takes the first path.
SoundManager::Clip SoundManager::ElementClip(std::string_view field, const ClipList& list, size_t element) {
  if (element >= list.size()) {
    WarnOnce(field, "has no element " + std::to_string(element));
    return nullptr;
  }
  if (!list[element]) WarnOnce(field, "holds an empty element");
  return list[element];
}

// The routines call this after their delay, not before it, so they test the channel as it is when
// the sound is due. The result may be null.
AudioSource* SoundManager::Channel(std::string_view field, const Ref<AudioSource>& channel) {
  AudioSource* s = channel.Get();
  if (!s) WarnOnce(field, "is not set");
  return s;
}

KAGE_REGISTER(SoundManager, Behaviour) {
  // These names match the field strings used in warnings, so a log line points to the scene field
  // that needs filling.
  t.Field("buttonClickSound", &SoundManager::buttonClickSound)
      .Field("footStepsSound", &SoundManager::footStepsSound)
      .Field("switchWeaponSound", &SoundManager::switchWeaponSound)
      .Field("weaponSelectionSound", &SoundManager::weaponSelectionSound)
      .Field("punchSound", &SoundManager::punchSound)
      .Field("kickSound", &SoundManager::kickSound)
      .Field("jumpSound", &SoundManager::jumpSound)
      .Field("defendSound", &SoundManager::defendSound)
      .Field("swordHitSound01", &SoundManager::swordHitSound01)
      .Field("swordHitSound02", &SoundManager::swordHitSound02)
      .Field("closedDoorSound", &SoundManager::closedDoorSound)
      .Field("surrikenThrowSound", &SoundManager::surrikenThrowSound)
      .Field("arrowReleaseSound", &SoundManager::arrowReleaseSound)
      .Field("arrowHitSound", &SoundManager::arrowHitSound)
      .Field("itemPicSound", &SoundManager::itemPicSound)
      .Field("letterTypingSound", &SoundManager::letterTypingSound)
      .Field("gotHitSounds", &SoundManager::gotHitSounds)
      .Field("deathSound", &SoundManager::deathSound)
      .Field("helpMeVO", &SoundManager::helpMeVO)
      .Field("terrifiedVO", &SoundManager::terrifiedVO)
      .Field("playerAlertsVO", &SoundManager::playerAlertsVO)
      .Field("fightExpressionsVO", &SoundManager::fightExpressionsVO)
      .Field("cutSceneMusic", &SoundManager::cutSceneMusic)
      .Field("dialogSwitchMusic", &SoundManager::dialogSwitchMusic)
      .Field("levelSuccessMusic", &SoundManager::levelSuccessMusic)
      .Field("levelFailMusic", &SoundManager::levelFailMusic)
      .Field("menuMusic", &SoundManager::menuMusic)
      .Field("gamePlayMusic", &SoundManager::gamePlayMusic)
      .Field("SoundAudioSource", &SoundManager::SoundAudioSource)
      .Field("MusicAudioSource", &SoundManager::MusicAudioSource)
      .Field("VoiceOverAudioSource", &SoundManager::VoiceOverAudioSource)
      .Field("MultipleVoiceOverAudioSource", &SoundManager::MultipleVoiceOverAudioSource)
      .Field("ExtraAudioSource", &SoundManager::ExtraAudioSource)
      .Field("mSoundPreviousID", &SoundManager::mSoundPreviousID)
      .Field("mSoundCurrentID", &SoundManager::mSoundCurrentID)
      .Field("isVoiceOverPlaying", &SoundManager::isVoiceOverPlaying)
      .Field("isMultipleVoiceOverPlaying", &SoundManager::isMultipleVoiceOverPlaying)
      .Field("isSoundPlayed", &SoundManager::isSoundPlayed)
      .Method("PlayMusic", &SoundManager::PlayMusic)
      .Method("PlaySound", &SoundManager::PlaySound)
      .Method("PlayVoiceOverSound", &SoundManager::PlayVoiceOverSound)
      .Method("PlayExtraSound", &SoundManager::PlayExtraSound)
      .Method("PlaySoundWithAudioSource", &SoundManager::PlaySoundWithAudioSource)
      .Method("PlayMultipleVoiceOverSound", &SoundManager::PlayMultipleVoiceOverSound);
}

}  // namespace kage
