#include "engine/platform/video_player.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

namespace kage {
namespace {

namespace fs = std::filesystem;

const fs::path kSplash = fs::path(KAGE_SOURCE_DIR) / "assets/video/Brume.mp4";

struct Luma {
  double mean = 0;
  double bright = 0;  // share of pixels above 200
  double dark = 0;    // share of pixels below 40
};

// Over the box [x0, x1) x [y0, y1) of a frame.
Luma Measure(const VideoFrame& f, int x0, int y0, int x1, int y1) {
  Luma l;
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const uint8_t* p = &f.rgba[(static_cast<size_t>(y) * f.width + x) * 4];
      const double v = 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
      l.mean += v;
      l.bright += v > 200;
      l.dark += v < 40;
      ++n;
    }
  l.mean /= n;
  l.bright /= n;
  l.dark /= n;
  return l;
}

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class VideoFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) / ("kage_video_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path Write(const std::string& name, const std::string& bytes) {
    const fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
  fs::path dir_;
};

TEST(VideoPlayer, DecodesTheSplashToItsLastFrame) {
  VideoPlayer player;
  std::string error;
  ASSERT_TRUE(player.Open(kSplash, error)) << error;
  EXPECT_EQ(player.width(), 854);
  EXPECT_EQ(player.height(), 480);
  EXPECT_NEAR(player.duration(), 3.6, 0.1);
  EXPECT_NEAR(player.frameRate(), 25.0, 0.01);

  VideoFrame f, first, middle;  // middle: the frame nearest 1.8 s
  int count = 0;
  double lastPts = -1;
  double middleGap = 1e9;
  while (player.NextFrame(f)) {
    ASSERT_EQ(f.width, 854);
    ASSERT_EQ(f.rgba.size(), size_t{854} * 480 * 4);
    EXPECT_GT(f.pts, lastPts) << "frame " << count;
    lastPts = f.pts;
    if (count == 0) first = f;
    if (std::abs(f.pts - 1.8) < middleGap) {
      middleGap = std::abs(f.pts - 1.8);
      middle = f;
    }
    ++count;
  }
  const VideoFrame last = f;  // a false NextFrame leaves the frame alone
  EXPECT_TRUE(player.finished());
  EXPECT_EQ(player.error(), "");
  EXPECT_FALSE(player.NextFrame(f));
  // Every frame comes out, the ones the decoder held back at the end included.
  EXPECT_NEAR(count, player.duration() * player.frameRate(), 1.0);
  EXPECT_NEAR(lastPts, player.duration() - 1.0 / player.frameRate(), 0.05);

  EXPECT_DOUBLE_EQ(first.pts, 0.0);
  const Luma opening = Measure(first, 0, 0, 854, 480);
  EXPECT_GT(opening.mean, 15) << "the first frame is already fading in";
  // The title: pale letters on black ink in the middle of the card.
  const Luma title = Measure(middle, 150, 180, 700, 300);
  EXPECT_GT(title.bright, 0.15);
  EXPECT_GT(title.dark, 0.15);
  // Rows 854 pixels wide are written out to their last pixel.
  for (size_t i = 3; i < middle.rgba.size(); i += 4) ASSERT_EQ(middle.rgba[i], 255) << "pixel " << i / 4;
  EXPECT_GT(Measure(middle, 848, 0, 854, 100).mean, 200) << "paper up to the right edge";
  const Luma card = Measure(middle, 0, 0, 854, 480);
  EXPECT_GT(card.mean, opening.mean);
  EXPECT_LT(Measure(last, 0, 0, 854, 480).mean, card.mean / 4) << "the end fades out";
}

TEST_F(VideoFiles, UnreadableFilesAreErrorsNamingTheFile) {
  const std::string splash = ReadBytes(kSplash);
  ASSERT_GT(splash.size(), 4096u);
  Write("inner.mov", splash);  // what the concat list below names
  const struct {
    const char* name;
    fs::path path;
  } cases[] = {
      {"missing", dir_ / "missing.mp4"},
      {"empty", Write("empty.mp4", "")},
      {"not a video", Write("text.mp4", "just some words, not a container\n")},
      {"cut inside the header", Write("head.mp4", splash.substr(0, 200))},
      // Lists of other files, which FFmpeg would follow if it went by the content.
      {"playlist named .mp4", Write("list.mp4", "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10,\nfile:" +
                                                    kSplash.string() + "\n#EXT-X-ENDLIST\n")},
      {"concat list named .mp4", Write("concat.mp4", "ffconcat version 1.0\nfile 'inner.mov'\n")},
  };
  for (const auto& c : cases) {
    VideoPlayer player;
    std::string error;
    EXPECT_FALSE(player.Open(c.path, error)) << c.name;
    EXPECT_NE(error.find(c.path.filename().string()), std::string::npos) << c.name << ": " << error;
    EXPECT_FALSE(player.isOpen()) << c.name;
    VideoFrame f;
    EXPECT_FALSE(player.NextFrame(f)) << c.name;
  }
}

TEST_F(VideoFiles, AFileCutShortDecodesWhatIsThereAndEnds) {
  const std::string splash = ReadBytes(kSplash);
  const fs::path cut = Write("cut.mp4", splash.substr(0, splash.size() / 2));
  VideoPlayer player;
  std::string error;
  ASSERT_TRUE(player.Open(cut, error)) << error;  // the index sits at the front
  VideoFrame f;
  int count = 0;
  while (player.NextFrame(f) && count < 1000) ++count;
  EXPECT_GT(count, 0);
  EXPECT_LT(count, 90);
  EXPECT_TRUE(player.finished());

  // Reopening the player on a good file starts over cleanly.
  ASSERT_TRUE(player.Open(kSplash, error)) << error;
  ASSERT_TRUE(player.NextFrame(f));
  EXPECT_DOUBLE_EQ(f.pts, 0.0);
  player.Close();
  EXPECT_FALSE(player.NextFrame(f));
}

}  // namespace
}  // namespace kage
