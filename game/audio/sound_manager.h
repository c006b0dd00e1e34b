#pragma once
// The one place the game plays sound. Callers ask for music, an effect, a
// voice-over or the footstep loop by a small index; the manager maps it to a
// clip, delay, volume, pitch and looping and plays it on one of five channels.
// Requests that find their channel's gate closed are dropped, not queued.
#include <memory>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"

namespace kage {

class AudioClip;
class AudioSource;

class SoundManager : public Behaviour {
 public:
  using Clip = std::shared_ptr<AudioClip>;
  using ClipList = std::vector<std::shared_ptr<AudioClip>>;

  // Everything comes from the scene; nothing is set here.
  Clip buttonClickSound;
  Clip footStepsSound;
  Clip switchWeaponSound;
  Clip weaponSelectionSound;
  Clip punchSound;
  Clip kickSound;
  Clip jumpSound;
  Clip defendSound;
  Clip swordHitSound01;
  Clip swordHitSound02;
  Clip closedDoorSound;
  Clip surrikenThrowSound;
  Clip arrowReleaseSound;
  Clip arrowHitSound;
  Clip itemPicSound;
  Clip letterTypingSound;
  ClipList gotHitSounds;
  ClipList deathSound;
  ClipList helpMeVO;
  ClipList terrifiedVO;
  ClipList playerAlertsVO;
  ClipList fightExpressionsVO;
  Clip cutSceneMusic;
  Clip dialogSwitchMusic;
  Clip levelSuccessMusic;
  Clip levelFailMusic;
  Clip menuMusic;
  Clip gamePlayMusic;
  Ref<AudioSource> SoundAudioSource;
  Ref<AudioSource> MusicAudioSource;
  Ref<AudioSource> VoiceOverAudioSource;
  Ref<AudioSource> MultipleVoiceOverAudioSource;
  Ref<AudioSource> ExtraAudioSource;
  int mSoundPreviousID = 0;
  int mSoundCurrentID = 0;
  bool isVoiceOverPlaying = false;
  bool isMultipleVoiceOverPlaying = false;
  bool isSoundPlayed = false;

  void Start() override;
  // Puts the player's volume settings on the channels when they change.
  void Update() override;

  void PlayMusic(int pMusicID);
  void PlaySound(int pSoundID);
  void PlayVoiceOverSound(int pSoundID);
  void PlayExtraSound(int pSoundID, float pitch);
  void PlaySoundWithAudioSource(AudioSource* pAudioSource, int soundID);
  void PlayMultipleVoiceOverSound(int pSoundID);

 private:
  Routine PlaySoundWithDelay(Clip pSound, float pDelay, bool pLooped, float pPitch, float volum);
  Routine PlaySoundWithDelay(Ref<AudioSource> pAudioSource, Clip pSound, float pDelay, bool pLooped, float pPitch,
                             float volum);
  Routine PlayVoiceOverSoundWithDelay(Clip pSound, float pDelay, bool pLooped, float pPitch, float volum);
  Routine PlayVoiceOverSoundsWithDelay(ClipList pSound, float pDelay, int pLooped, float pPitch, float volum);
  Routine PlayExtraSoundWithDelay(Clip pSound, float pDelay, bool pLooped, float pPitch, float volum);

  // A scene error (missing clip, short list, missing channel) is reported
  // once per field and then only skips the sound.
  void WarnOnce(std::string_view field, std::string_view problem);
  Clip CheckedClip(std::string_view field, const Clip& clip);
  Clip DrawClip(std::string_view field, const ClipList& list, int range);
  Clip ElementClip(std::string_view field, const ClipList& list, size_t element);
  AudioSource* Channel(std::string_view field, const Ref<AudioSource>& channel);

  std::unordered_set<std::string_view> warnedFields;

  // The volume each channel was last asked for, before the player's mix.
  float Mixed(AudioSource& channel, float designed);
  void ApplyMix();
  std::unordered_map<const AudioSource*, float> designedVolumes;
  uint64_t mixRevision = 0;
};

}  // namespace kage
