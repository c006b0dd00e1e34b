// The engine's own voices (a video's sound): the same clock and trace under
// both backends, OpenAL on its null driver, and a voice that outlives its
// system falls silent.
#include "engine/audio/audio_voice.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/audio_trace.h"
#include "fixtures/test_world.h"

namespace kage {
namespace {

using test::TestWorld;

std::shared_ptr<AudioClip> Silence(const char* name, int channels) {
  // The count is of single values, not frames, so it grows with the channels: 22050 for mono,
  // 44100 for stereo, the same length either way.
  return AudioClip::FromSamples(name, std::vector<int16_t>(44100 / 2 * channels, 0), channels, 44100);  // 0.5 s
}

// Taking empties the trace, so each call gives what happened since the one before.
std::vector<std::string> Events() {
  std::vector<std::string> out;
  for (const AudioEvent& e : AudioTrace::Take()) out.push_back(e.source + " " + e.event + " " + e.clip);
  return out;
}

void CheckVoice(TestWorld& tw) {
  AudioVoice voice("Intro");
  voice.Play(Silence("mono", 1));
  EXPECT_EQ(Events(), std::vector<std::string>{"Intro play mono"});
  // At 60 frames a second 15 frames are 0.25 s; the 16 below bring it to 31, about 0.517 s, just
  // past the clip's end.
  tw.Step(15);
  EXPECT_TRUE(voice.isPlaying());
  EXPECT_NEAR(voice.time(), 0.25, 1e-6);
  tw.Step(16);
  EXPECT_FALSE(voice.isPlaying()) << "once through, no loop";
  EXPECT_EQ(Events(), std::vector<std::string>{}) << "running out is not a stop";

  voice.Play(Silence("stereo", 2));
  tw.Step(3);
  voice.Play(Silence("again", 1));  // replaces what plays
  voice.Stop();
  // A second Stop finds nothing playing and adds no event.
  voice.Stop();
  EXPECT_EQ(Events(), (std::vector<std::string>{"Intro play stereo", "Intro stop stereo", "Intro play again",
                                                "Intro stop again"}));
  voice.Play(nullptr);
  EXPECT_FALSE(voice.isPlaying());
  EXPECT_EQ(Events(), std::vector<std::string>{});
}

TEST(AudioVoiceTest, PlaysOnceThroughOnTheSystemClockUnderBothBackends) {
  {
    TestWorld tw;
    CheckVoice(tw);
  }
  // Must be set before the system is built, since OpenAL Soft picks its driver from it.
  setenv("ALSOFT_DRIVERS", "null", 1);
  TestWorld tw;
  AudioSystem al(AudioBackendKind::OpenAL);
  ASSERT_EQ(al.backend(), AudioBackendKind::OpenAL);
  tw.world().AddSystem(&al, 50);
  CheckVoice(tw);
  EXPECT_FALSE(tw.LogContains("OpenAL error")) << "AL calls were rejected";
  // The world holds a plain pointer, and `al` is destroyed before `tw`, so it has to be taken out
  // first.
  tw.world().RemoveSystem(&al);
}

TEST(AudioVoiceTest, AVoiceOutlivingItsSystemFallsSilent) {
  TestWorld tw;
  AudioVoice voice("Intro");
  {
    setenv("ALSOFT_DRIVERS", "null", 1);
    AudioSystem al(AudioBackendKind::OpenAL);
    voice.Play(Silence("echo", 1));
    EXPECT_TRUE(voice.isPlaying());
  }
  EXPECT_FALSE(voice.isPlaying());
  voice.Play(Silence("echo", 1));  // on the world's system now
  // 40 frames are about 0.667 s, enough to outlast the 0.5 s clip.
  tw.Step(40);
  EXPECT_FALSE(voice.isPlaying());
}

}  // namespace
}  // namespace kage
