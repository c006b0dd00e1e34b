/*
 * Drives a SoundManager frame by frame in a test world and checks what its channels did through
 * the recorded AudioTrace events. The fixture builds the manager with one child object per channel
 * and short silent clips, so events can be picked out by object path and delays counted in 1/60 s
 * frames. Tests usually call Boot to get past the first frame, which starts the menu music, then
 * make a request, step the world and read the trace and the gate flags. Trace and log pile up
 * between reads, so the place where they are cleared decides what a check sees. The last test
 * loads the sound manager template from the assets instead of using the hand-built one.
 */
#include "game/audio/sound_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/assets.h"
#include "engine/assets/template.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_trace.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/type_registry.h"
#include "fixtures/test_world.h"

namespace kage {
namespace {

constexpr int kRate = 1000;

// Short silent clips at 1 kHz, so lengths are exact in frames.
std::shared_ptr<AudioClip> MakeClip(const std::string& name, float seconds = 0.1f) {
  // The vector's samples are value-initialized to zero, which is silence. The default 0.1 s gives
  // 100 mono samples, or 6 frames of 1/60 s.
  return AudioClip::FromSamples(name, std::vector<int16_t>(static_cast<size_t>(seconds * kRate)), 1, kRate);
}

class SoundManagerTest : public ::testing::Test {
 protected:
  // Clips and channels are all assigned before the first step, because the manager already plays
  // menuMusic in its first frame.
  void SetUp() override {
    GameObject* root = world.Create("SoundManager");
    root->tag = "SoundManager";
    sm = root->AddComponent<SoundManager>();
    auto channel = [&](const char* name) {
      // The channels are children of the manager's object, which gives them paths such as
      // "/SoundManager/Sound". Events builds the same path to filter the trace, so a renamed root
      // or channel would make it find nothing.
      return Ref<AudioSource>(world.Create(name, root->transform())->AddComponent<AudioSource>());
    };
    sm->SoundAudioSource = channel("Sound");
    sm->MusicAudioSource = channel("Music");
    sm->VoiceOverAudioSource = channel("VoiceOver");
    sm->MultipleVoiceOverAudioSource = channel("MultipleVoiceOver");
    sm->ExtraAudioSource = channel("Extra");

    sm->buttonClickSound = MakeClip("click");
    sm->footStepsSound = MakeClip("steps", 1.0f);
    sm->switchWeaponSound = MakeClip("switch");
    sm->weaponSelectionSound = MakeClip("select");
    sm->punchSound = MakeClip("punch");
    sm->kickSound = MakeClip("kick");
    sm->jumpSound = MakeClip("jump");
    sm->defendSound = MakeClip("defend");
    sm->swordHitSound01 = MakeClip("sword1");
    sm->swordHitSound02 = MakeClip("sword2");
    sm->closedDoorSound = MakeClip("door");
    sm->surrikenThrowSound = MakeClip("shuriken");
    sm->arrowReleaseSound = MakeClip("arrowRelease");
    sm->arrowHitSound = MakeClip("arrowHit");
    sm->itemPicSound = MakeClip("item");
    sm->letterTypingSound = MakeClip("typing", 0.03f);
    // With one entry in the list, a random pick can only give this clip, so tests can expect it by
    // name. The two-entry lists below are addressed by fixed ids instead: voice-over 4 and 5 for
    // helpMeVO, 6 and 7 for terrifiedVO.
    sm->gotHitSounds = {MakeClip("gotHit")};
    sm->deathSound = {MakeClip("death")};
    sm->helpMeVO = {MakeClip("helpMe0"), MakeClip("helpMe1")};
    sm->terrifiedVO = {MakeClip("terrified0"), MakeClip("terrified1")};
    sm->playerAlertsVO = {MakeClip("alert")};
    sm->fightExpressionsVO = {MakeClip("fight")};
    sm->cutSceneMusic = MakeClip("cutScene", 0.5f);
    sm->dialogSwitchMusic = MakeClip("dialog", 0.5f);
    sm->levelSuccessMusic = MakeClip("success", 0.5f);
    sm->levelFailMusic = MakeClip("fail", 0.5f);
    sm->menuMusic = MakeClip("menu", 0.5f);
    sm->gamePlayMusic = MakeClip("gamePlay", 0.5f);
  }

  // The time scale is static and outlives the test's world, so the slow motion test would
  // otherwise slow down the tests run after it.
  void TearDown() override { Time::timeScale = 1.0f; }

  // Runs the manager's first frame and forgets what it played.
  void Boot() {
    world.Step();
    AudioTrace::Clear();
  }

  static std::vector<AudioEvent> Events(const std::string& channel, const std::string& event) {
    std::vector<AudioEvent> out;
    // Peek leaves the trace in place, so a test can query several channels or event kinds from the
    // same run.
    for (auto& e : AudioTrace::Peek())
      if (e.source == "/SoundManager/" + channel && e.event == event) out.push_back(e);
    return out;
  }

  static std::vector<std::string> Played(const std::string& channel) {
    std::vector<std::string> out;
    for (auto& e : Events(channel, "play")) out.push_back(e.clip);
    return out;
  }

  // Frames from now until the channel next starts a clip (-1: not within limit).
  int FramesUntilPlay(const std::string& channel, int limit = 200) {
    // Clearing first means that a clip started inside the request itself is not counted: the
    // caller would get -1. A result of 1 therefore proves that the clip waited for the next frame.
    // The trace is left uncleared on return, so the caller can inspect the play event that was
    // found.
    AudioTrace::Clear();
    for (int n = 1; n <= limit; ++n) {
      world.Step();
      if (!Events(channel, "play").empty()) return n;
    }
    return -1;
  }

  // Counts the warnings logged since the log was last taken. TakeLog empties it, so a second call
  // in a row gives 0.
  size_t Warnings() {
    size_t n = 0;
    for (auto& l : world.TakeLog()) n += l.level == LogLevel::Warning;
    return n;
  }

  test::TestWorld world;
  // Points at a component living in world, so it must not be used once its object is destroyed.
  // The scene change test holds a Ref for that reason.
  SoundManager* sm = nullptr;
};

TEST_F(SoundManagerTest, EffectsPlayTheirClipAfterTheirDelay) {
  struct Case {
    int id;
    const char* clip;
    int frames;  // 1/60 s each; a zero delay still waits for the next frame
  };
  // The frame counts are delays times 60: the punch's 9 frames are 0.15 s, the kick's 15 are 0.25
  // s and the arrow release's 60 are 1 s.
  const Case cases[] = {
      {0, "click", 1},     {1, "door", 1},           {2, "sword1", 6},    {3, "sword2", 6},  {4, "punch", 9},
      {5, "kick", 15},     {6, "switch", 1},         {7, "shuriken", 1},  {8, "arrowRelease", 60},
      {9, "arrowHit", 1},  {10, "jump", 1},          {11, "defend", 1},   {12, "gotHit", 1}, {13, "death", 1},
      {14, "select", 1},   {15, "item", 1},          {16, "typing", 1},
  };
  Boot();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    sm->PlaySound(c.id);
    EXPECT_EQ(FramesUntilPlay("Sound"), c.frames);
    auto plays = Events("Sound", "play");
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].clip, c.clip);
    EXPECT_FALSE(plays[0].loop);
    EXPECT_FLOAT_EQ(plays[0].pitch, 1.0f);
    EXPECT_FLOAT_EQ(plays[0].volume, 1.0f);
    // The gate is open again by the frame in which the clip starts. The next case relies on this,
    // since its request would be dropped otherwise.
    EXPECT_FALSE(sm->isSoundPlayed);
  }
}

TEST_F(SoundManagerTest, MusicSwitchesAtOnceWithItsVolumeAndLooping) {
  struct Case {
    int id;
    const char* clip;
    float volume;
    bool loop;
  };
  // The order alternates looped and one-shot tracks, so a loop flag or volume left over from the
  // case before shows up. For example, "fail" must turn off the looping and raise the 0.65 volume
  // set by "dialog".
  const Case cases[] = {
      {1, "gamePlay", 0.65f, true}, {4, "dialog", 0.65f, true},  {2, "fail", 1.0f, false},
      {5, "cutScene", 0.65f, true}, {3, "success", 1.0f, false}, {0, "menu", 1.0f, true},
  };
  Boot();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // Muted beforehand, so the check below proves that PlayMusic itself lifts the mute.
    sm->MusicAudioSource->SetMute(true);
    AudioTrace::Clear();
    sm->PlayMusic(c.id);
    // No step lies between the request and this read: unlike effects, music starts within the
    // call.
    auto plays = Events("Music", "play");
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].clip, c.clip);
    EXPECT_FLOAT_EQ(plays[0].volume, c.volume);
    EXPECT_EQ(plays[0].loop, c.loop);
    EXPECT_FALSE(sm->MusicAudioSource->mute());
    EXPECT_FLOAT_EQ(sm->MusicAudioSource->time(), 0.0f);
  }
  // The ids just outside the valid range 0 to 5.
  for (int id : {6, -1}) {
    AudioTrace::Clear();
    sm->PlayMusic(id);
    EXPECT_TRUE(Played("Music").empty()) << id;
  }
}

TEST_F(SoundManagerTest, OneShotMusicFallsSilentLoopedMusicGoesOn) {
  Boot();
  sm->PlayMusic(3);
  // 0.6 s outlasts the 0.5 s music clips, so only a looping track can still be playing.
  world.StepSeconds(0.6);
  EXPECT_FALSE(sm->MusicAudioSource->isPlaying());
  sm->PlayMusic(1);
  world.StepSeconds(0.6);
  EXPECT_TRUE(sm->MusicAudioSource->isPlaying());
}

TEST_F(SoundManagerTest, VoiceOversPlayTheirClipAndHoldTheGateForItsLength) {
  // Indexed by voice-over id.
  const char* clips[] = {"fight", "alert", "gotHit", "death", "helpMe0", "helpMe1", "terrified0", "terrified1"};
  Boot();
  for (int id = 0; id < 8; ++id) {
    SCOPED_TRACE(id);
    sm->PlayVoiceOverSound(id);
    EXPECT_TRUE(sm->isVoiceOverPlaying);
    // The clip starts on frame 1 and lasts 6 frames. The gate is thus held through the 5 further
    // steps below and opens on the 6th, 7 frames after the request.
    EXPECT_EQ(FramesUntilPlay("VoiceOver"), 1);
    auto plays = Events("VoiceOver", "play");
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].clip, clips[id]);
    EXPECT_FALSE(plays[0].loop);
    EXPECT_FLOAT_EQ(plays[0].volume, 1.0f);
    world.Step(5);  // 0.1 s clips: the gate is still held
    EXPECT_TRUE(sm->isVoiceOverPlaying);
    world.Step();
    EXPECT_FALSE(sm->isVoiceOverPlaying);
  }
}

// Computes the expected picks from a seeded generator, then seeds it again with the same number
// and lets the manager draw. The names match only if the manager makes one draw per request, with
// the same range and modulo, and nothing else draws in between.
TEST_F(SoundManagerTest, RandomDrawsUseTheirRangeModuloTheListLength) {
  sm->gotHitSounds = {MakeClip("a"), MakeClip("b"), MakeClip("c")};
  sm->playerAlertsVO = {MakeClip("x"), MakeClip("y"), MakeClip("z")};
  // Boot comes before the seeding, so nothing drawn in the first frame can shift the sequence.
  Boot();
  const int kDraws = 8;
  Random::InitState(99);
  std::vector<std::string> expectEffects, expectVoices;
  // The effect draws come first and the voice draws second, as in the requests below. Swapping
  // either pair of loops would break the match.
  for (int i = 0; i < kDraws; ++i) expectEffects.push_back(sm->gotHitSounds[Random::Range(0, 10000) % 3]->name);
  for (int i = 0; i < kDraws; ++i) expectVoices.push_back(sm->playerAlertsVO[Random::Range(0, 100000) % 3]->name);

  Random::InitState(99);
  for (int i = 0; i < kDraws; ++i) {
    sm->PlaySound(12);
    // One frame is enough for this effect to start and reopen the gate for the next request.
    world.Step();
  }
  for (int i = 0; i < kDraws; ++i) {
    sm->PlayVoiceOverSound(1);
    // One frame to start plus 6 for the 0.1 s clip. With fewer, the gate would still be held and
    // the next voice-over dropped.
    world.Step(7);
  }
  EXPECT_EQ(Played("Sound"), expectEffects);
  EXPECT_EQ(Played("VoiceOver"), expectVoices);
}

TEST_F(SoundManagerTest, EffectGateDropsRequestsUntilTheClipStarts) {
  struct Case {
    const char* name;
    int first;
    int waitFrames;
    int second;
    std::vector<std::string> played;
  };
  // The punch starts after 9 frames. A click requested at frame 6 meets a closed gate and is lost,
  // not queued, while one at frame 9 finds the gate open and plays as well.
  const Case cases[] = {
      {"same frame", 0, 0, 1, {"click"}},
      {"click 0.1 s into a punch", 4, 6, 0, {"punch"}},
      {"click after the punch started", 4, 9, 0, {"punch", "click"}},
      {"typing never closes the gate", 16, 0, 1, {"typing", "door"}},
  };
  Boot();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AudioTrace::Clear();
    sm->PlaySound(c.first);
    world.Step(c.waitFrames);
    sm->PlaySound(c.second);
    // Long enough for any clip still waiting to start, so a request that was only postponed would
    // show up in the list.
    world.Step(20);
    EXPECT_EQ(Played("Sound"), c.played);
    EXPECT_FALSE(sm->isSoundPlayed);
  }
}

TEST_F(SoundManagerTest, TypingEveryLetterIsAcceptedAndLeavesTheGateOpen) {
  Boot();
  for (int i = 0; i < 5; ++i) {
    sm->PlaySound(16);
    EXPECT_FALSE(sm->isSoundPlayed);
    world.Step(6);
  }
  EXPECT_EQ(Played("Sound").size(), 5u);
  // Typing and item are requested in the same frame. Had typing closed the gate, the item request
  // would be dropped and the last clip would be "typing".
  sm->PlaySound(16);
  sm->PlaySound(15);
  world.Step();
  EXPECT_EQ(Played("Sound").back(), "item");
}

TEST_F(SoundManagerTest, EffectOutsideTheTablePlaysNothingButIsRecorded) {
  Boot();
  // Gives the manager a known current id, and the 15 frames let the kick start and reopen the
  // gate. The first pass then expects 5 as the previous id and the second expects 17.
  sm->PlaySound(5);
  world.Step(15);
  for (int id : {17, -1}) {
    SCOPED_TRACE(id);
    int before = sm->mSoundCurrentID;
    AudioTrace::Clear();
    sm->PlaySound(id);
    EXPECT_FALSE(sm->isSoundPlayed);
    EXPECT_EQ(sm->mSoundCurrentID, id);
    EXPECT_EQ(sm->mSoundPreviousID, before);
    world.Step(2);
    EXPECT_TRUE(Played("Sound").empty());
  }
}

TEST_F(SoundManagerTest, VoiceOverIsDroppedWhileAnotherPlays) {
  sm->helpMeVO[0] = MakeClip("helpMe0", 0.5f);  // 30 frames
  Boot();
  sm->PlayVoiceOverSound(4);
  world.Step();  // starts
  sm->PlayVoiceOverSound(6);
  // With the starting frame before it, this leaves one frame of the 30-frame clip to run. Request
  // 7 below is therefore still dropped, and the same request one step later is accepted.
  world.Step(29);
  sm->PlayVoiceOverSound(7);
  world.Step();  // the first line has ended
  EXPECT_FALSE(sm->isVoiceOverPlaying);
  sm->PlayVoiceOverSound(7);
  world.Step();
  EXPECT_EQ(Played("VoiceOver"), (std::vector<std::string>{"helpMe0", "terrified1"}));

  for (int id : {8, -1}) {
    AudioTrace::Clear();
    // Lets the last 6-frame line finish, so the gate is open and only the unknown id can keep the
    // channel silent.
    world.Step(10);
    sm->PlayVoiceOverSound(id);
    EXPECT_FALSE(sm->isVoiceOverPlaying) << id;
    world.Step();
    EXPECT_TRUE(Played("VoiceOver").empty()) << id;
  }
}

TEST_F(SoundManagerTest, ExtraChannelMutesOrFollowsThePitchWithoutRestarting) {
  Boot();
  AudioSource& extra = *sm->ExtraAudioSource;
  // The fixture gives this channel no clip, so the loop is started by hand. Clearing the trace
  // afterwards means that a later play event could only come from a restart.
  extra.SetClip(sm->footStepsSound);
  extra.SetLoop(true);
  extra.Play();
  AudioTrace::Clear();

  sm->PlayExtraSound(0, 1.0f);
  EXPECT_TRUE(extra.mute());
  EXPECT_TRUE(extra.isPlaying());
  sm->PlayExtraSound(3, 0.0f);
  EXPECT_FALSE(extra.mute());
  EXPECT_FLOAT_EQ(extra.pitch(), 0.0f);
  sm->PlayExtraSound(3, 1.2f);
  EXPECT_FLOAT_EQ(extra.pitch(), 1.2f);
  // An id with no action leaves the pitch at the 1.2 set just before.
  sm->PlayExtraSound(7, 0.3f);
  EXPECT_FLOAT_EQ(extra.pitch(), 1.2f);
  world.Step();
  EXPECT_TRUE(Played("Extra").empty());

  struct Case {
    int id;
    float pitch;
  };
  for (Case c : {Case{1, 0.5f}, Case{2, 1.0f}}) {
    AudioTrace::Clear();
    // The pitch of 2.0 is passed to show that ids 1 and 2 ignore it and use their own, 0.5 and
    // 1.0. Id 3 above takes the caller's value.
    sm->PlayExtraSound(c.id, 2.0f);
    world.Step();
    auto plays = Events("Extra", "play");
    ASSERT_EQ(plays.size(), 1u) << c.id;
    EXPECT_EQ(plays[0].clip, "steps");
    EXPECT_TRUE(plays[0].loop);
    EXPECT_FLOAT_EQ(plays[0].pitch, c.pitch);
  }
}

TEST_F(SoundManagerTest, CallerChannelPlaysOrStopsTheFootstepLoop) {
  Boot();
  GameObject* owner = world.Create("Walker");
  AudioSource* feet = owner->AddComponent<AudioSource>();
  struct Case {
    int id;
    bool playing;
    float pitch;
  };
  // The cases run in order on one source and build on each other. Id 100 stops the loop but keeps
  // the 0.75 pitch of the case before, and id 5 must leave the source as id 1 did.
  for (Case c : {Case{0, true, 0.75f}, Case{100, false, 0.75f}, Case{1, true, 1.0f}, Case{5, true, 1.0f}}) {
    SCOPED_TRACE(c.id);
    sm->PlaySoundWithAudioSource(feet, c.id);
    world.Step();
    EXPECT_EQ(feet->isPlaying(), c.playing);
    EXPECT_FLOAT_EQ(feet->pitch(), c.pitch);
    if (c.playing) {
      EXPECT_TRUE(feet->loop());
    }
  }
}

TEST_F(SoundManagerTest, SlowMotionStretchesTheDelayInRealTime) {
  Boot();
  Time::timeScale = 0.5f;
  sm->PlaySound(8);
  // The 1 s delay runs on scaled time, so at half speed the usual 60 frames become 120, still
  // below the helper's limit of 200.
  EXPECT_EQ(FramesUntilPlay("Sound"), 120);  // 2 s of 1/60 s frames
}

TEST_F(SoundManagerTest, SceneErrorsPlayNothingWarnOnceAndReleaseTheGate) {
  struct Case {
    const char* name;
    std::function<void(SoundManager&)> breakIt;
    std::function<void(SoundManager&)> request;
    bool voiceOver;
  };
  // Breakages are not undone between cases. The missing channels therefore come after the list and
  // clip cases that use the same channel, which would otherwise meet the wrong error.
  const Case cases[] = {
      {"empty effect list", [](SoundManager& s) { s.gotHitSounds.clear(); }, [](SoundManager& s) { s.PlaySound(12); },
       false},
      {"empty voice list", [](SoundManager& s) { s.deathSound.clear(); },
       [](SoundManager& s) { s.PlayVoiceOverSound(3); }, true},
      {"short list", [](SoundManager& s) { s.terrifiedVO.resize(1); },
       [](SoundManager& s) { s.PlayVoiceOverSound(7); }, true},
      {"missing clip", [](SoundManager& s) { s.kickSound.reset(); }, [](SoundManager& s) { s.PlaySound(5); }, false},
      {"missing music", [](SoundManager& s) { s.gamePlayMusic.reset(); }, [](SoundManager& s) { s.PlayMusic(1); },
       false},
      {"missing effect channel", [](SoundManager& s) { s.SoundAudioSource.Reset(); },
       [](SoundManager& s) { s.PlaySound(0); }, false},
      {"missing voice channel", [](SoundManager& s) { s.VoiceOverAudioSource.Reset(); },
       [](SoundManager& s) { s.PlayVoiceOverSound(4); }, true},
      {"missing extra channel", [](SoundManager& s) { s.ExtraAudioSource.Reset(); },
       [](SoundManager& s) { s.PlayExtraSound(3, 1.0f); }, false},
  };
  Boot();
  // The fixed element that is there still plays.
  sm->terrifiedVO.resize(1);
  sm->PlayVoiceOverSound(6);
  // Ten frames cover the 7 this line needs to start and end, so the voice gate is open when the
  // cases begin.
  world.Step(10);
  EXPECT_EQ(Played("VoiceOver"), std::vector<std::string>{"terrified0"});
  // Taking the log here also empties it, so the first case counts only its own warnings.
  EXPECT_EQ(Warnings(), 0u);

  // Each case breaks a different field, so they share one manager.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AudioTrace::Clear();
    c.breakIt(*sm);
    // Three requests against a single expected warning check that a repeated error is reported
    // just once.
    for (int i = 0; i < 3; ++i) {
      c.request(*sm);
      // The kick normally waits 15 frames, so an open gate after 2 means that a missing clip does
      // not hold it for the whole delay.
      world.Step(2);
      EXPECT_FALSE(c.voiceOver ? sm->isVoiceOverPlaying : sm->isSoundPlayed);
    }
    // Covers the other channels too: a failed music request must not even stop the menu music that
    // is playing.
    EXPECT_TRUE(AudioTrace::Peek().empty());
    EXPECT_EQ(Warnings(), 1u);
  }
}

TEST_F(SoundManagerTest, SurvivesSceneChangesWithTheMusicPlaying) {
  world.world().sceneManager().RegisterScene("Next", [](const std::string& name, int index, std::string&) {
    return std::make_unique<Scene>(name, index);
  });
  // Steps directly instead of calling Boot, which would erase the menu music's play event checked
  // below.
  world.Step();
  auto plays = Events("Music", "play");
  ASSERT_EQ(plays.size(), 1u);
  EXPECT_EQ(plays[0].frame, 1);
  EXPECT_EQ(plays[0].clip, "menu");

  // Taken before the scene change so that survival can be tested through the Ref. The plain
  // pointer could not tell whether its object was destroyed.
  Ref<SoundManager> kept(sm);
  ASSERT_TRUE(world.world().sceneManager().LoadSceneNow("Next"));
  world.Step();
  ASSERT_TRUE(kept);
  EXPECT_EQ(GameObject::FindWithTag("SoundManager"), kept->gameObject());
  EXPECT_TRUE(kept->MusicAudioSource->isPlaying());
  // The trace has not been cleared since the first frame, so this covers the whole scene change.
  EXPECT_TRUE(Events("Music", "stop").empty());
  AudioTrace::Clear();
  kept->PlaySound(0);
  world.Step();
  EXPECT_EQ(Played("Sound"), std::vector<std::string>{"click"});
}

TEST_F(SoundManagerTest, RegistersEveryFieldInOrderAndItsOperations) {
  const TypeInfo* type = TypeRegistry::Find("SoundManager");
  ASSERT_NE(type, nullptr);
  std::vector<std::string> names;
  for (const auto& f : type->fields) names.push_back(f.name);
  const std::vector<std::string> expected = {
      "buttonClickSound", "footStepsSound", "switchWeaponSound", "weaponSelectionSound", "punchSound", "kickSound",
      "jumpSound", "defendSound", "swordHitSound01", "swordHitSound02", "closedDoorSound", "surrikenThrowSound",
      "arrowReleaseSound", "arrowHitSound", "itemPicSound", "letterTypingSound", "gotHitSounds", "deathSound",
      "helpMeVO", "terrifiedVO", "playerAlertsVO", "fightExpressionsVO", "cutSceneMusic", "dialogSwitchMusic",
      "levelSuccessMusic", "levelFailMusic", "menuMusic", "gamePlayMusic", "SoundAudioSource", "MusicAudioSource",
      "VoiceOverAudioSource", "MultipleVoiceOverAudioSource", "ExtraAudioSource", "mSoundPreviousID",
      "mSoundCurrentID", "isVoiceOverPlaying", "isMultipleVoiceOverPlaying", "isSoundPlayed"};
  // Comparing the full lists catches a field that is added, missing, renamed or moved.
  EXPECT_EQ(names, expected);

  Boot();
  Value result;
  std::string err;
  ASSERT_TRUE(TypeRegistry::Call(*sm, "PlaySound", {Value::Int(15)}, result, err)) << err;
  ASSERT_TRUE(TypeRegistry::Call(*sm, "PlayMultipleVoiceOverSound", {Value::Int(0)}, result, err)) << err;
  EXPECT_TRUE(sm->isMultipleVoiceOverPlaying);
  // The source is passed as its game object, so the call has to find the AudioSource on it.
  ASSERT_TRUE(TypeRegistry::Call(*sm, "PlaySoundWithAudioSource",
                                 {Value::ObjectRef(sm->ExtraAudioSource->gameObject()), Value::Int(1)}, result, err))
      << err;
  for (const char* m : {"PlayMusic", "PlayVoiceOverSound", "PlayExtraSound"}) EXPECT_NE(type->FindMethod(m), nullptr);
  world.Step();
  EXPECT_EQ(Played("Sound"), std::vector<std::string>{"item"});
  EXPECT_EQ(Played("Extra"), std::vector<std::string>{"steps"});
}

// Uses its own world rather than the fixture, whose hand-built manager would stand beside the one
// from the template.
TEST(SoundManagerTemplate, LoadsWithEveryClipAndStartsMenuMusicAndFootsteps) {
  test::TestWorld world;
  std::string err;
  auto tmpl = Assets::Load<Template>("templates/sound_manager.json", &err);
  ASSERT_NE(tmpl, nullptr) << err;
  GameObject* obj = Instantiate(*tmpl);
  ASSERT_NE(obj, nullptr);
  EXPECT_EQ(obj->tag, "SoundManager");
  auto* sm = obj->GetComponent<SoundManager>();
  ASSERT_NE(sm, nullptr);
  for (const FieldInfo* f : TypeRegistry::Find("SoundManager")->AllFields()) {
    // Reads fields by their registered type, so a clip, channel or list added to the manager later
    // is checked without changing this test.
    Value v = f->get(sm);
    if (f->typeName == "asset" || f->typeName == "reference") {
      EXPECT_NE(v.kind, Value::Kind::Null) << f->name;
    } else if (f->typeName == "list") {
      EXPECT_FALSE(v.list.empty()) << f->name;
    }
  }
  // Voice-over ids 5 and 7 play the second element of these lists, so a merely non-empty list is
  // not enough.
  EXPECT_GE(sm->helpMeVO.size(), 2u);
  EXPECT_GE(sm->terrifiedVO.size(), 2u);
  world.Step();
  EXPECT_TRUE(sm->MusicAudioSource->isPlaying());
  EXPECT_EQ(sm->MusicAudioSource->clip(), sm->menuMusic);
  EXPECT_TRUE(sm->MusicAudioSource->loop());
  EXPECT_TRUE(sm->ExtraAudioSource->isPlaying());
  EXPECT_EQ(sm->ExtraAudioSource->clip(), sm->footStepsSound);
  EXPECT_TRUE(sm->ExtraAudioSource->loop());
  // The loop keeps its place from the start but is silent until a hero walks:
  // nobody hears footsteps over the splash, the menus or the loading screen.
  world.Step(120);
  // The trace still holds the first frame's events, so the loop's own play event must already be
  // muted: the mute has to be in place before the clip starts.
  for (const AudioEvent& e : AudioTrace::Take())
    if (e.source == sm->ExtraAudioSource->gameObject()->Path()) {
      EXPECT_TRUE(e.muted) << e.event << " at frame " << e.frame;
      EXPECT_NE(e.event, "unmute");
    }
  EXPECT_TRUE(sm->ExtraAudioSource->mute());
}

}  // namespace
}  // namespace kage
