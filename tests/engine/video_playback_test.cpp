/*
 * Drives full-screen video playback inside a test world and checks what is shown, what is heard,
 * and what ends the video. A world step advances real time by 1/60 s, and the current picture, the
 * overlay quads, the sound position and the finish callback are then compared with that clock. A
 * bare TestWorld has a headless playback that ends at once, while ShownPlayback adds one that
 * shows pictures and that the static calls then reach. Sound is followed through the audio trace,
 * which SoundEvents drains, so the order of those checks matters.
 */
#include "engine/platform/video_playback.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "engine/assets/assets.h"
#include "engine/audio/audio_trace.h"
#include "engine/core/time.h"
#include "fixtures/scratch_dir.h"
#include "fixtures/test_videos.h"
#include "fixtures/test_world.h"

namespace kage {
namespace {

using test::TestWorld;

// A playback that shows pictures, plugged into a headless test world as the
// window build would have it.
struct ShownPlayback {
  // The world is handed the address of the playback member, which is already built when this body
  // runs. Declare a ShownPlayback after its TestWorld, so that it is destroyed first and can still
  // unregister itself from a living world.
  explicit ShownPlayback(TestWorld& w) : world(w) { world.world().AddSystem(&playback, VideoPlayback::kOrder); }
  ~ShownPlayback() { world.world().RemoveSystem(&playback); }
  TestWorld& world;
  VideoPlayback playback{true};
};

// The video's sound events since the last call, as "event clip".
std::vector<std::string> SoundEvents() {
  std::vector<std::string> events;
  // Taking the trace also removes the events of other sources, which the filter below then drops
  // for good.
  for (const AudioEvent& e : AudioTrace::Take())
    if (e.source == "VideoPlayback") events.push_back(e.event + " " + e.clip);
  return events;
}
using Events = std::vector<std::string>;

// The tighter side sets the scale and the spare space is halved. For 1280x720 in 1024x768 the
// height is 1024 * 720 / 1280 = 576, leaving (768 - 576) / 2 = 96 above. In the portrait case the
// spare 875 rows halve to 437.5, and the offset drops the half.
TEST(VideoPlayback, LetterboxKeepsTheAspectWithBlackBars) {
  const struct {
    int vw, vh, sw, sh;
    VideoRect expected;
  } cases[] = {
      {1280, 720, 1024, 768, {0, 96, 1024, 576}},     // 16:9 in 4:3: bars above and below
      {1280, 720, 2560, 1080, {320, 0, 1920, 1080}},  // 16:9 in 21:9: bars left and right
      {1280, 720, 1920, 1080, {0, 0, 1920, 1080}},    // same aspect: no bars
      {854, 480, 1280, 720, {0, 0, 1280, 719}},       // near 16:9 rounds to whole pixels
      {1280, 720, 720, 1280, {0, 437, 720, 405}},     // portrait phone
      {0, 0, 800, 600, {0, 0, 800, 600}},             // no picture size: the whole surface
  };
  for (const auto& c : cases)
    EXPECT_EQ(VideoPlayback::Letterbox(c.vw, c.vh, c.sw, c.sh), c.expected)
        << c.vw << "x" << c.vh << " in " << c.sw << "x" << c.sh;
}

TEST(VideoPlayback, HeadlessPlayEndsAtOnce) {
  TestWorld w;
  ASSERT_NE(VideoPlayback::Current(), nullptr) << "every runtime has the module";
  int finished = 0;
  // False means that no video is running, not that the callback was skipped: it has already run by
  // the time the call returns. Callers can therefore put their next step in the callback alone.
  EXPECT_FALSE(VideoPlayback::PlayFullScreen("video/Brume.mp4", [&] { ++finished; }));
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(VideoPlayback::IsPlaying());
  EXPECT_EQ(VideoPlayback::Current()->Overlay(1280, 720), nullptr);
  EXPECT_EQ(SoundEvents(), (Events{"play Brume", "stop Brume"})) << "its sound starts and is cut with it";
  EXPECT_FALSE(VideoPlayback::Current()->sound().isPlaying());
  // Later steps must neither call the callback a second time nor add another stop to the trace.
  w.Step(3);
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(SoundEvents(), Events{});
}

TEST(VideoPlayback, PlaysEveryPictureOnRealTimeThenEnds) {
  TestWorld w;
  ShownPlayback shown(w);
  VideoPlayback& v = shown.playback;
  int finished = 0;
  ASSERT_TRUE(VideoPlayback::PlayFullScreen("Brume.mp4", [&] { ++finished; })) << "a bare name is looked up in video/";
  Time::timeScale = 0.0f;  // a paused game does not hold the video

  std::set<double> pictures;
  int frames = 0;
  // The cap of 600 steps is 10 s, far beyond the 3.6 s video, so a playback that never ends fails
  // the test instead of hanging it.
  while (VideoPlayback::IsPlaying() && frames < 600) {
    w.Step();
    ++frames;
    // The step that ends the video leaves no current picture or overlay to compare, so the checks
    // below are passed over.
    if (!v.playing()) break;
    EXPECT_TRUE(v.sound().isPlaying());
    EXPECT_NEAR(v.sound().time(), v.elapsed(), 1e-9) << "sound and picture run on one clock";
    // At 60 Hz a picture stays up for two or three steps, and the set folds those repeats into one
    // entry. The 90 expected below are 3.6 s * 25 pictures.
    pictures.insert(v.frame().pts);
    EXPECT_LE(v.frame().pts, v.elapsed() + 0.001);
    // A picture may be at most one picture period, 0.04 s, behind the clock. At 0.05 s the picture
    // of 0.04 s passes, while the one of 0.00 s would be late.
    EXPECT_GT(v.frame().pts, v.elapsed() - 1.0 / 25 - 0.001) << "no picture is held back";

    const UiDrawList* list = v.Overlay(1024, 768);
    ASSERT_NE(list, nullptr);
    // Quads are drawn in list order, so the background has to come first or it would cover the
    // picture.
    ASSERT_EQ(list->quads.size(), 2u);
    EXPECT_EQ(list->quads[0].texture, nullptr);  // the black background
    EXPECT_EQ(list->quads[0].max, Vec2(1024, 768));
    EXPECT_EQ(list->quads[0].color, (Color{0, 0, 0, 1}));
    const UiQuad& picture = list->quads[1];
    ASSERT_NE(picture.texture, nullptr);
    EXPECT_EQ(picture.texture->width, 854);
    EXPECT_EQ(picture.texture->rgba, v.frame().rgba);
    const VideoRect r = VideoPlayback::Letterbox(854, 480, 1024, 768);
    EXPECT_EQ(picture.min, Vec2(r.x, r.y));
    EXPECT_EQ(picture.max, Vec2(r.x + r.width, r.y + r.height));
  }
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(pictures.size(), 90u) << "at 60 Hz every picture of a 25 fps video gets on screen";
  // 3.6 s at 60 Hz, plus the frame the video went up in.
  EXPECT_NEAR(frames, 217, 1);
  EXPECT_FALSE(v.sound().isPlaying());
  const Events sound = SoundEvents();
  ASSERT_FALSE(sound.empty());
  EXPECT_EQ(sound[0], "play Brume");
  EXPECT_LE(sound.size(), 2u) << "played once; at most cut at the last picture";
  w.Step(2);
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(v.Overlay(1024, 768), nullptr);
}

TEST(VideoPlayback, AnyPressCancelsButReleasesAndMotionDoNot) {
  const struct {
    const char* name;
    bool pointer;  // a mouse or touch press instead of the event
    InputEvent event;
  } cases[] = {
      {"key", false, {InputEvent::Kind::KeyDown, "Space"}},
      {"gamepad button", false, {InputEvent::Kind::PadButtonDown, "a"}},
      {"virtual button", false, {InputEvent::Kind::ButtonDown, "Jump"}},
      {"click or touch", true, {}},
  };
  for (const auto& c : cases) {
    // A fresh world for each case keeps queued input, trace events and the finish count from
    // leaking into the next one.
    TestWorld w;
    ShownPlayback shown(w);
    VideoPlayback& v = shown.playback;
    int finished = 0;
    ASSERT_TRUE(v.Play("video/Brume.mp4", [&] { ++finished; }));
    // The steps up to the cancel come to 10 + 2 + 1 = 13, about 0.22 s, which is why the elapsed
    // time checked below stays under 1 s and the video cannot have ended by itself.
    w.Step(10);
    // Motion and releases pass by.
    v.QueuePointer({PointerEvent::Kind::Move, 0, 10, 10});
    v.QueuePointer({PointerEvent::Kind::Up, 0, 10, 10});
    w.input().Queue({InputEvent::Kind::MouseMove, "", 5, 5});
    w.Step(2);
    ASSERT_TRUE(v.playing()) << c.name;

    if (c.pointer)
      v.QueuePointer({PointerEvent::Kind::Down, 1, 300, 200});
    else
      w.input().Queue(c.event);
    // Queuing a press changes nothing yet; the next world step reads it and ends the video.
    ASSERT_TRUE(v.sound().isPlaying()) << c.name;
    w.Step();
    EXPECT_FALSE(v.playing()) << c.name;
    EXPECT_EQ(finished, 1) << c.name;
    EXPECT_LT(v.elapsed(), 1.0) << c.name;
    EXPECT_FALSE(v.sound().isPlaying()) << c.name;
    EXPECT_EQ(SoundEvents(), (Events{"play Brume", "stop Brume"})) << c.name << ": the cancel cuts the sound";
    w.Step(5);
    EXPECT_EQ(SoundEvents(), Events{}) << c.name;
  }
}

TEST(VideoPlayback, TheSoundStartsWithTheFirstPicture) {
  TestWorld w;
  ShownPlayback shown(w);
  VideoPlayback& v = shown.playback;
  ASSERT_TRUE(v.Play("video/Brume.mp4"));
  EXPECT_EQ(SoundEvents(), Events{}) << "nothing on screen yet";
  w.Step();
  EXPECT_EQ(SoundEvents(), Events{"play Brume"});
  EXPECT_EQ(v.sound().time(), 0.0);
  // The first step put the sound at 0, so 30 more steps of 1/60 s bring it to 0.5 s.
  w.Step(30);
  EXPECT_TRUE(v.sound().isPlaying());
  EXPECT_NEAR(v.sound().time(), 0.5, 1e-6);
  v.Stop();
  EXPECT_EQ(SoundEvents(), Events{"stop Brume"});
}

// Silent and damaged sound tracks leave the picture playing as before.
TEST(VideoPlayback, WithoutAPlayableSoundThePicturePlaysSilent) {
  test::ScratchDir dir("video_playback");
  const struct {
    test::TestVideo kind;
    const char* name;
    bool warned;
  } cases[] = {
      {test::TestVideo::Silent, "Silent.mp4", false},
      {test::TestVideo::UnknownSound, "UnknownSound.mp4", true},
      {test::TestVideo::BrokenSound, "BrokenSound.mp4", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::WriteTestVideo(c.kind, dir.path() / "video", c.name);
    TestWorld w;
    // The world points the assets at the source tree; these files live elsewhere.
    struct RootGuard {
      // The initializer saves the root before SetRoot replaces it, and the destructor puts it back
      // even when an ASSERT leaves the test early.
      std::filesystem::path root = Assets::Root();
      ~RootGuard() { Assets::SetRoot(root); }
    } guard;
    Assets::SetRoot(dir.path());
    ShownPlayback shown(w);
    VideoPlayback& v = shown.playback;
    int finished = 0;
    ASSERT_TRUE(v.Play(c.name, [&] { ++finished; }));
    // The log is compared both ways: a damaged track must be reported as soon as Play returns, and
    // a file with no track must not be reported.
    EXPECT_EQ(w.LogContains(std::string(c.name) + ": sound"), c.warned);
    w.Step(20);
    EXPECT_TRUE(v.playing());
    EXPECT_GT(v.frame().pts, 0.2) << "the picture moves on";
    EXPECT_FALSE(v.sound().isPlaying());
    w.StepSeconds(4.0);
    EXPECT_EQ(finished, 1);
    // A video without sound leaves no stop in the trace either, since nothing was started.
    EXPECT_EQ(SoundEvents(), Events{});
  }
}

TEST(VideoPlayback, AnUnplayableFileFinishesAtOnceAndANewVideoEndsTheOldOne) {
  TestWorld w;
  ShownPlayback shown(w);
  VideoPlayback& v = shown.playback;
  int first = 0, second = 0;
  ASSERT_TRUE(v.Play("video/Brume.mp4", [&] { ++first; }));
  w.Step(5);
  // The running video ends even though its replacement cannot be opened, so both callbacks have
  // run once when Play returns.
  EXPECT_FALSE(v.Play("video/NoSuchVideo.mp4", [&] { ++second; }));
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
  EXPECT_FALSE(v.playing());
  EXPECT_TRUE(w.LogContains("NoSuchVideo.mp4"));
  // A video started from the end of another plays.
  ASSERT_TRUE(v.Play("video/Brume.mp4", [&] { v.Play("video/Brume.mp4"); }));
  v.Stop();
  EXPECT_TRUE(v.playing());
  v.Stop();
  EXPECT_FALSE(v.playing());
}

TEST(VideoPlayback, OnlyVideosInsideTheAssetsFolderPlay) {
  TestWorld w;
  ShownPlayback shown(w);
  const auto outside =
      std::filesystem::path(::testing::TempDir()) / ("kage_video_outside_" + std::to_string(::getpid()));
  std::filesystem::create_directories(outside);
  // The copy is a playable video, so a refusal can only come from where it lies.
  std::filesystem::copy_file(Assets::Root() / "video/Brume.mp4", outside / "Brume.mp4",
                             std::filesystem::copy_options::overwrite_existing);
  // This spells the same file as a path that climbs out of the assets folder; the assertion below
  // makes sure that it really starts with a parent step.
  const std::filesystem::path escape = std::filesystem::relative(outside, Assets::Root()) / "Brume.mp4";
  ASSERT_EQ(*escape.begin(), "..");
  for (const std::filesystem::path& path : {outside / "Brume.mp4", escape}) {
    SCOPED_TRACE(path.string());
    int finished = 0;
    EXPECT_FALSE(shown.playback.Play(path, [&] { ++finished; }));
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(w.LogContains("outside the assets folder"));
  }
  EXPECT_TRUE(shown.playback.Play(Assets::Root() / "video/Brume.mp4")) << "an absolute path inside the folder plays";
  shown.playback.Stop();
  std::filesystem::remove_all(outside);
}

}  // namespace
}  // namespace kage
