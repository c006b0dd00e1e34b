/*
 * Checks that settings are validated on load, clamped on change, kept across a restart, and acted
 * on by input, audio, story text and the pause on lost focus. Values go from a KeyValueStore
 * through Load into the static state of GameSettings, which Get reads; Set changes that state and
 * Save writes it back. Since static state outlasts a TestWorld, a test sets or resets what it
 * depends on before measuring. Effects are read where they surface: the look delta, the audio
 * trace, the typed text and the game state.
 */
#include "game/settings/game_settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_trace.h"
#include "engine/core/game_object.h"
#include "engine/input/input_system.h"
#include "engine/platform/key_value_store.h"
#include "engine/ui/text.h"
#include "fixtures/game_fixtures.h"
#include "fixtures/scratch_dir.h"
#include "fixtures/test_world.h"
#include "game/audio/sound_manager.h"
#include "game/session/game_constants.h"
#include "game/session/letter_typing.h"
#include "game/settings/focus_pause.h"
#include "hud_level.h"

namespace kage {
namespace {

using S = Setting;

class GameSettingsTest : public ::testing::Test {
 protected:
  test::SessionGuard session_;
  test::TestWorld world;
  // The restart test saves through KeyValueStore::Default() and reads back from this path, so
  // Default() must resolve to this folder while the fixture lives.
  test::PrefsDir prefs_{"settings"};
};

// A bad value gives way to the default, not to the nearest legal one: an effects volume of -5
// loads as 100, where clamping would pick the low end. Frame cap 4 is accepted as stored, while 5
// falls back to 0.
TEST_F(GameSettingsTest, DamagedOrOutOfRangeStoredValuesFallBackToTheDefaultWithAWarning) {
  struct Case {
    const char* key;
    int stored;
    S setting;
    int expected;
    bool warns;
  };
  const Case cases[] = {
      {"settings.musicVolume", 40, S::MusicVolume, 40, false},
      {"settings.musicVolume", 101, S::MusicVolume, 100, true},
      {"settings.effectsVolume", -5, S::EffectsVolume, 100, true},
      {"settings.mouseLookSpeed", 0, S::MouseLookSpeed, 100, true},
      {"settings.padInvertY", 2, S::PadInvertY, 0, true},
      {"settings.frameCap", 4, S::FrameCap, 4, false},
      {"settings.frameCap", 5, S::FrameCap, 0, true},
      {"settings.vsync", 0, S::Vsync, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + std::to_string(c.stored));
    KeyValueStore store(prefs_.path());
    store.DeleteAll();
    store.SetInt(c.key, c.stored);
    // Drops earlier output, so that a match on the key below comes from this load.
    world.TakeLog();
    GameSettings::Load(store);
    EXPECT_EQ(GameSettings::Get(c.setting), c.expected);
    EXPECT_EQ(world.LogContains(c.key), c.warns);
  }
}

TEST_F(GameSettingsTest, ADamagedFileLeavesEveryDefault) {
  { std::ofstream(prefs_.path() / KeyValueStore::kFileName) << "{\"format\": 1, \"values\": {\"settings.vsync\": 0"; }
  KeyValueStore store(prefs_.path());
  // The cut-off file and the state in memory both say 0, so the 1 expected below can only be the
  // default that Load puts back.
  GameSettings::Set(S::Vsync, 0);
  GameSettings::Load(store);
  EXPECT_EQ(GameSettings::Get(S::Vsync), 1);
  EXPECT_EQ(GameSettings::Get(S::PauseOnFocusLoss), 1);
  EXPECT_EQ(GameSettings::Get(S::InstantText), 0);
}

TEST_F(GameSettingsTest, SavedSettingsAreThereAfterARestart) {
  GameSettings::Set(S::VoiceVolume, 35);
  GameSettings::Set(S::TouchInvertX, 1);
  GameSettings::Set(S::FrameCap, 2);
  GameSettings::Set(S::PauseOnFocusLoss, 0);
  EXPECT_TRUE(GameSettings::dirty());
  ASSERT_TRUE(GameSettings::Save(KeyValueStore::Default()));
  EXPECT_FALSE(GameSettings::dirty());

  // Wipes the values in memory; what the checks below find must have come from disk.
  GameSettings::ResetToDefaults();
  test::TestWorld second;  // a new run on the same data folder
  GameSettings::Load(KeyValueStore(prefs_.path()));
  EXPECT_EQ(GameSettings::Get(S::VoiceVolume), 35);
  EXPECT_EQ(GameSettings::Get(S::TouchInvertX), 1);
  // The frame cap is a choice, not a rate: 2 selects 60 frames a second.
  EXPECT_DOUBLE_EQ(GameSettings::FrameInterval(), 1.0 / 60.0);
  EXPECT_EQ(GameSettings::Get(S::PauseOnFocusLoss), 0);
  EXPECT_EQ(second.input().LookScale(InputSystem::LookDevice::Touch), glm::vec2(-1.0f, 1.0f));
}

TEST_F(GameSettingsTest, SetClampsIntoTheRange) {
  // Moves off the default of 100 first. Set reports whether the value in effect changed, so 250,
  // clamped to 100, counts as a change from 50; likewise the last call returns false because the
  // speed is already 10.
  GameSettings::Set(S::MusicVolume, 50);
  EXPECT_TRUE(GameSettings::Set(S::MusicVolume, 250));
  EXPECT_EQ(GameSettings::Get(S::MusicVolume), 100);
  EXPECT_TRUE(GameSettings::Set(S::PadLookSpeed, 1));
  EXPECT_EQ(GameSettings::Get(S::PadLookSpeed), 10);
  EXPECT_FALSE(GameSettings::Set(S::PadLookSpeed, 10));
}

// Each device's look goes through its own speed and inversion; the others stay as designed.
TEST_F(GameSettingsTest, LookSpeedAndInversionActPerDevice) {
  struct Case {
    const char* device;
    S speed, invertX, invertY;
    InputEvent event;
    glm::vec2 designed;  // the touch-pad delta at the defaults
  };
  const Case cases[] = {
      {"mouse",
       S::MouseLookSpeed,
       S::MouseInvertX,
       S::MouseInvertY,
       {InputEvent::Kind::MouseMove, "", 10.0f, 20.0f},
       {1.0f, -2.0f}},
      {"touch",
       S::TouchLookSpeed,
       S::TouchInvertX,
       S::TouchInvertY,
       {InputEvent::Kind::Look, "", 3.0f, 4.0f},
       {3.0f, 4.0f}},
      {"pad",
       S::PadLookSpeed,
       S::PadInvertX,
       S::PadInvertY,
       {InputEvent::Kind::PadStick, "right", 1.0f, 0.0f},
       {1.5f, 0.0f}},
  };
  // Clears the input before queueing, so the delta after one step comes from this event alone.
  auto look = [&](const InputEvent& e) {
    world.input().Reset();
    world.input().Queue(e);
    world.Step();
    return world.input().TouchPad();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    // The row before leaves its own inversion at 1, which would fail the check that the other
    // devices' inversions are 0.
    GameSettings::ResetToDefaults();
    const glm::vec2 designed = look(c.event);
    EXPECT_NEAR(designed.x, c.designed.x, 1e-4f);
    EXPECT_NEAR(designed.y, c.designed.y, 1e-4f);
    GameSettings::Set(c.speed, 200);
    GameSettings::Set(c.invertY, 1);
    const glm::vec2 tuned = look(c.event);
    EXPECT_NEAR(tuned.x, designed.x * 2.0f, 1e-4f);
    EXPECT_NEAR(tuned.y, -designed.y * 2.0f, 1e-4f);
    // Speed is still 200 percent here, so the mouse's designed x of 1 becomes -2.
    GameSettings::Set(c.invertX, 1);
    EXPECT_NEAR(look(c.event).x, -designed.x * 2.0f, 1e-4f);
    for (S other : {S::MouseInvertX, S::TouchInvertX, S::PadInvertX}) {
      if (other != c.invertX) {
        EXPECT_EQ(GameSettings::Get(other), 0);
      }
    }
  }
}

TEST_F(GameSettingsTest, VolumesShowOnTheAudioTraceAndFollowAChangeAtOnce) {
  SoundManager* sm = test::MakeSoundManager(world);
  world.Step();
  GameSettings::Set(S::MusicVolume, 50);
  GameSettings::Set(S::EffectsVolume, 40);
  AudioTrace::Clear();
  sm->PlayMusic(1);  // designed at 0.65
  sm->PlaySound(0);
  world.Step(2);
  // Finds the newest matching event: the loop runs on past a match, so a later one overwrites it.
  // With no match the caller gets a default-built event.
  auto last = [](const std::string& source, const std::string& event) {
    AudioEvent found;
    for (const AudioEvent& e : AudioTrace::Peek())
      if (e.source == source && e.event == event) found = e;
    return found;
  };
  // The traced volume is the designed one times the setting: 0.65 at 50 percent is 0.325, and 0.65
  // at 20 percent, further down, is 0.13.
  EXPECT_NEAR(last("/SoundManager/Music", "play").volume, 0.325f, 1e-5f);
  EXPECT_NEAR(last("/SoundManager/Sound", "play").volume, 0.4f, 1e-5f);

  GameSettings::Set(S::MusicVolume, 20);  // while the music plays
  world.Step();
  EXPECT_NEAR(last("/SoundManager/Music", "volume").volume, 0.13f, 1e-5f);
  EXPECT_NEAR(sm->MusicAudioSource->volume(), 0.13f, 1e-5f);
  GameSettings::Set(S::MusicVolume, 100);
  sm->PlayMusic(0);
  EXPECT_FLOAT_EQ(last("/SoundManager/Music", "play").volume, 1.0f);
}

TEST_F(GameSettingsTest, StoryTextAtOnceTypesTheWholeLineWithoutClicks) {
  SoundManager* sm = test::MakeSoundManager(world);
  Text* text = world.Create("Story")->AddComponent<Text>();
  world.Step();
  for (bool instant : {false, true}) {
    SCOPED_TRACE(instant);
    GameSettings::Set(S::InstantText, instant);
    text->text.clear();
    AudioTrace::Clear();
    sm->StartCoroutine(TypeLetters(Ref<Text>(text), "Hai!", WaitForSeconds{0.1f}, Ref<SoundManager>(sm)));
    world.Step();
    EXPECT_EQ(text->text, instant ? "Hai!" : "H");
    int clicks = 0;
    for (const AudioEvent& e : AudioTrace::Peek()) clicks += e.clip == "typing" && e.event == "play";
    EXPECT_EQ(clicks > 0, !instant);
    // Four letters at 0.1 s each finish well within this second, so no typing runs on into the
    // next pass, which reuses the same text. For instant text it also shows that nothing is
    // appended later.
    world.StepSeconds(1.0);
    EXPECT_EQ(text->text, "Hai!");
  }
}

// PauseForLostFocus reports whether it paused, and the game state must agree: with the setting on,
// a completed level returns false and does not become LevelPaused.
TEST(FocusPauseTest, LosingFocusPausesPlayOnlyWhenAskedAndOnlyInPlay) {
  test::SessionGuard session;
  test::HudLevel level;
  level.world.Step(2);
  struct Case {
    bool setting;
    GameState state;
    bool pauses;
  };
  for (const Case c : {Case{false, GameState::GamePlay, false}, Case{true, GameState::LevelCompleted, false},
                       Case{true, GameState::GamePlay, true}}) {
    SCOPED_TRACE(c.setting);
    GameSettings::Set(S::PauseOnFocusLoss, c.setting);
    GameConstants::currentGameState = c.state;
    EXPECT_EQ(PauseForLostFocus(), c.pauses);
    EXPECT_EQ(GameConstants::currentGameState == GameState::LevelPaused, c.pauses);
  }
}

}  // namespace
}  // namespace kage
