// Recorded video read back through the engine's own decoder: every frame
// there, in order, the right size and the right way up, with either encoder.
#include "engine/platform/video_recorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/platform/video_player.h"
#include "fixtures/scratch_dir.h"

namespace kage {
namespace {

namespace fs = std::filesystem;

constexpr int kFps = 30;

// Red above, blue below, and a white bar that moves right by 4 pixels a frame.
std::vector<uint8_t> Picture(int width, int height, int frame) {
  // Four bytes a pixel, rows packed from the top with no padding.
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
      // Frame 0 has the bar on columns 4 to 7 and frame 3 on 16 to 19, so the bar's place tells
      // which frame a decoded picture was. It is tested before the halves and covers both.
      const bool bar = x >= 4 + 4 * frame && x < 8 + 4 * frame;
      const bool top = y < height / 2;
      p[0] = bar ? 255 : top ? 220 : 30;
      p[1] = bar ? 255 : top ? 40 : 60;
      p[2] = bar ? 255 : top ? 30 : 220;
      p[3] = 255;
    }
  return rgba;
}

// The pointer reaches into the frame's own buffer and is good only while that buffer lives
// unchanged; x and y are not checked.
const uint8_t* Pixel(const VideoFrame& f, int x, int y) { return &f.rgba[(static_cast<size_t>(y) * f.width + x) * 4]; }

// The column whose middle-row pixel is brightest.
int BrightestColumn(const VideoFrame& f) {
  // Starting at -1 lets even a black column win, and the strict comparison keeps the leftmost of
  // equals.
  int best = 0, bestSum = -1;
  for (int x = 0; x < f.width; ++x) {
    const uint8_t* p = Pixel(f, x, f.height / 2);
    if (p[0] + p[1] + p[2] > bestSum) bestSum = p[0] + p[1] + p[2], best = x;
  }
  return best;
}

struct Case {
  const char* codec;  // empty: the best the library has
  int width, height;  // odd sizes lose their last column or row
  int frames;         // the muxer has cut the last frame of some counts, one of one
};

TEST(VideoRecorder, WritesEveryFrameInOrderTheRightWayUp) {
  const Case cases[] = {{"", 64, 48, 10}, {"mpeg4", 64, 48, 7}, {"", 81, 49, 12}, {"", 64, 48, 1}};
  test::ScratchDir dir("video_recorder");
  for (const Case& c : cases) {
    const std::string name = std::string("codec \"") + c.codec + "\" " + std::to_string(c.width) + "x" +
                             std::to_string(c.height) + ", " + std::to_string(c.frames) + " frames";
    SCOPED_TRACE(name);
    // The case's index in the array keeps the file names apart; this works because c is a
    // reference into cases.
    const fs::path file = dir.path() / ("run" + std::to_string(&c - cases) + ".mp4");
    std::string error;
    {
      // The inner block destroys the recorder before the player opens the file.
      VideoRecorder recorder;
      ASSERT_TRUE(recorder.Open(file, {c.width, c.height, kFps, c.codec}, error)) << error;
      // With an empty name the library chooses the encoder, so there is no fixed name to compare.
      if (*c.codec) {
        EXPECT_EQ(recorder.codec(), c.codec);
      }
      for (int k = 0; k < c.frames; ++k) ASSERT_TRUE(recorder.AddFrame(Picture(c.width, c.height, k), error)) << error;
      ASSERT_TRUE(recorder.Close(error)) << error;
      EXPECT_EQ(recorder.frames(), c.frames);
    }

    VideoPlayer player;
    ASSERT_TRUE(player.Open(file, error)) << error;
    // Clearing the lowest bit rounds odd sizes down: 81x49 is read back as 80x48, and 64 stays 64.
    EXPECT_EQ(player.width(), c.width & ~1);
    EXPECT_EQ(player.height(), c.height & ~1);
    EXPECT_NEAR(player.frameRate(), kFps, 0.01);
    VideoFrame f;
    int count = 0;
    for (; player.NextFrame(f); ++count) {
      EXPECT_NEAR(f.pts, static_cast<double>(count) / kFps, 1e-3) << "frame " << count;
      // The samples sit near the right edge, which the bar never reaches: in the longest run it
      // ends at column 51 of 80.
      const uint8_t* top = Pixel(f, f.width - 2, 2);
      const uint8_t* bottom = Pixel(f, f.width - 2, f.height - 3);
      EXPECT_GT(top[0], top[2] + 100) << "frame " << count << " is not red at the top";
      EXPECT_GT(bottom[2], bottom[0] + 100) << "frame " << count << " is not blue at the bottom";
      // Frame 3 has its bar on columns 16 to 19 and accepts 15 to 19, which leaves room for lossy
      // coding. The next frame's bar starts at 20, so a swapped or skipped frame fails.
      EXPECT_NEAR(BrightestColumn(f), 5 + 4 * count, 2) << "frame " << count << " is out of order";
    }
    EXPECT_EQ(count, c.frames);
    EXPECT_TRUE(player.error().empty()) << player.error();
  }
}

TEST(VideoRecorder, RefusesWhatItCannotWrite) {
  test::ScratchDir dir("video_recorder");
  std::string error;
  VideoRecorder recorder;
  EXPECT_TRUE(recorder.Close(error)) << "closing a recorder never opened is no failure";

  EXPECT_FALSE(recorder.Open(dir.path() / "missing" / "run.mp4", {64, 48, kFps, ""}, error));
  EXPECT_FALSE(error.empty());
  // A 1x1 picture loses its only column and row to the even rounding, and the refusal must come
  // before a file is created.
  EXPECT_FALSE(recorder.Open(dir.path() / "tiny.mp4", {1, 1, kFps, ""}, error));
  EXPECT_FALSE(fs::exists(dir.path() / "tiny.mp4"));
  EXPECT_FALSE(recorder.Open(dir.path() / "none.mp4", {64, 48, kFps, "no-such-encoder"}, error));
  EXPECT_NE(error.find("no-such-encoder"), std::string::npos) << error;

  // The same recorder opens normally after the three refusals, so a failed Open must leave nothing
  // behind that blocks the next one.
  ASSERT_TRUE(recorder.Open(dir.path() / "run.mp4", {64, 48, kFps, ""}, error)) << error;
  // Emptied so that the size looked for below can only come from AddFrame.
  error.clear();
  // The buffer holds 32 * 48 * 4 = 6144 bytes where a 64x48 frame needs 12288. The message names
  // the expected size, and the refused frame is not counted.
  EXPECT_FALSE(recorder.AddFrame(Picture(32, 48, 0), error));
  EXPECT_NE(error.find("64x48"), std::string::npos) << error;
  EXPECT_EQ(recorder.frames(), 0);
}

}  // namespace
}  // namespace kage
