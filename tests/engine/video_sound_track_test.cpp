// A video's sound decoded whole: the splash's own track, silent files, and
// sound streams too damaged to decode.
#include "engine/platform/video_sound_track.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/audio/audio_clip.h"
#include "fixtures/scratch_dir.h"
#include "fixtures/test_videos.h"

namespace kage {
namespace {

namespace fs = std::filesystem;

using test::TestVideo;

// Root mean square and peak of the clip between two times, 0..1.
struct Level {
  // Peak catches a single loud sample, which suits the checks for silence and clipping; rms tells
  // how loud a stretch is as a whole.
  double rms = 0, peak = 0;
};
Level Measure(const AudioClip& clip, double from, double to) {
  const auto& s = clip.samples();
  // The time is cut to a whole sample frame before multiplying by the channels, so the range
  // starts on the first channel. At 44100 Hz, 2.0 s is index 88200 in mono and 176400 in stereo.
  const size_t a = static_cast<size_t>(from * clip.sampleRate) * clip.channels;
  // A clip slightly shorter than the asked range is measured up to its end.
  const size_t b = std::min(s.size(), static_cast<size_t>(to * clip.sampleRate) * clip.channels);
  Level l;
  for (size_t i = a; i < b; ++i) {
    // Scales 16-bit samples to -1..1: 16384 becomes 0.5.
    const double v = s[i] / 32768.0;
    l.rms += v * v;
    l.peak = std::max(l.peak, std::abs(v));
  }
  // Until here rms holds the sum of squares. The test for b > a gives 0 for an empty range, where
  // the unsigned difference would be zero or wrap around.
  l.rms = b > a ? std::sqrt(l.rms / static_cast<double>(b - a)) : 0.0;
  return l;
}

TEST(VideoSoundTrack, TheSplashSwishesUnderTheStrokeAndHitsWithTheTitle) {
  std::string error;
  const auto clip = VideoSoundTrack::Decode(fs::path(KAGE_SOURCE_DIR) / "assets/video/Brume.mp4", error);
  ASSERT_NE(clip, nullptr) << error;
  EXPECT_EQ(error, "");
  EXPECT_EQ(clip->name, "Brume");
  EXPECT_EQ(clip->channels, 1);
  EXPECT_EQ(clip->sampleRate, 44100);
  EXPECT_NEAR(clip->length(), 3.6, 0.03) << "as long as the picture";

  // The picture: the stroke sweeps from 0.23 s to 1.03 s, the title rises from 1.03 s.
  const Level before = Measure(*clip, 0.0, 0.2);
  // The window ends well before 1.03 s, so the hit cannot raise the level of the swish it is
  // compared with.
  const Level swish = Measure(*clip, 0.4, 0.9);
  const Level hit = Measure(*clip, 1.03, 1.25);
  const Level ring = Measure(*clip, 2.0, 2.6);
  const Level end = Measure(*clip, 3.55, 3.6);
  EXPECT_LT(before.peak, 0.01) << "silent until the brush touches the paper";
  EXPECT_GT(swish.rms, 0.015);
  EXPECT_GT(hit.peak, 0.3);
  EXPECT_GT(hit.peak, 2 * swish.peak) << "the hit is the loudest moment";
  EXPECT_GT(ring.rms, 0.005) << "the gong rings on after the hit";
  EXPECT_LT(ring.rms, hit.rms / 4);
  EXPECT_LT(end.peak, 0.01) << "faded out with the picture";
  EXPECT_LT(Measure(*clip, 0.0, 3.6).peak, 0.99) << "no clipping";
}

TEST(VideoSoundTrack, SilentAndDamagedFiles) {
  test::ScratchDir dir("video_sound");
  const std::string splash = fs::path(KAGE_SOURCE_DIR).append("assets/video/Brume.mp4").string();
  {
    std::ifstream in(splash, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The temporary stream closes at the end of this statement, so the half file is complete on
    // disk before it is decoded.
    std::ofstream(dir.path() / "cut.mp4", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  }
  // Clip and error are separate columns because a file without an audio stream gives neither:
  // silence is a valid result, not a failure.
  const struct {
    const char* what;
    fs::path file;
    bool sound;  // a clip comes back
    bool error;  // a reason naming the file comes back
  } cases[] = {
      {"no audio stream", WriteTestVideo(TestVideo::Silent, dir.path(), "silent.mp4"), false, false},
      {"unknown sound codec", WriteTestVideo(TestVideo::UnknownSound, dir.path(), "unknown.mp4"), false, true},
      {"broken decoder configuration", WriteTestVideo(TestVideo::BrokenSound, dir.path(), "broken.mp4"), false, true},
      {"missing file", dir.path() / "missing.mp4", false, true},
      {"cut short: the sound up to the cut", dir.path() / "cut.mp4", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts with stale text, so the cases without an error pass only if Decode clears the string
    // itself.
    std::string error = "left over";
    const auto clip = VideoSoundTrack::Decode(c.file, error);
    EXPECT_EQ(clip != nullptr, c.sound);
    if (c.error)
      EXPECT_NE(error.find(c.file.filename().string()), std::string::npos) << error;
    else
      EXPECT_EQ(error, "");
    if (clip) {
      // The cut clip must hold some sound yet stay clearly shorter than the full 3.6 s.
      EXPECT_GT(clip->length(), 0.5f);
      EXPECT_LT(clip->length(), 3.0f);
    }
  }
}

}  // namespace
}  // namespace kage
