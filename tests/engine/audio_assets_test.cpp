#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/audio/audio_clip.h"

namespace kage {
namespace {

// The shipped clips: full rate everywhere, music in stereo, and an in-level
// loop long enough not to wear on a player sneaking through a level.
TEST(AudioAssetsTest, EveryClipIsFullRateAndMusicIsStereo) {
  const std::filesystem::path root = std::filesystem::path(KAGE_SOURCE_DIR) / "assets" / "audio";
  if (!std::filesystem::exists(root / "music")) GTEST_SKIP() << "audio assets not generated";
  for (const char* folder : {"sfx", "voice", "music"}) {
    for (const auto& entry : std::filesystem::directory_iterator(root / folder)) {
      SCOPED_TRACE(entry.path().string());
      std::string error;
      const auto clip = AudioClip::LoadFromFile(entry.path(), error);
      ASSERT_TRUE(clip) << error;
      EXPECT_EQ(clip->sampleRate, 44100);
      EXPECT_EQ(clip->channels, std::string(folder) == "music" ? 2 : 1);
    }
  }
  std::string error;
  const auto level = AudioClip::LoadFromFile(root / "music" / "game_play.ogg", error);
  ASSERT_TRUE(level) << error;
  EXPECT_GE(level->length(), 90.0f);
}

}  // namespace
}  // namespace kage
