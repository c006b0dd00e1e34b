/*
 * Covers sound from raw bytes to playback. The first half builds WAV files in memory, damages
 * these and a real Ogg file, and checks that the decoder gives the right samples or a fitting
 * error. The second half plays generated tones through AudioSource, moves time by world steps of a
 * sixtieth of a second, and checks the playing state, the clock and the AudioTrace log. One shared
 * clock check runs on the world's own system, on OpenAL's null driver and on the silent fallback,
 * so the three must agree.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/assets/assets.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/audio_trace.h"
#include "engine/core/time.h"
#include "engine/core/type_registry.h"
#include "fixtures/test_world.h"

namespace kage {
namespace {

using test::TestWorld;

// ---- WAV bytes built in code ------------------------------------------------

struct WavFormat {
  // 1 is PCM and 3 is float. With extensible set, this value moves into the sub-format and the fmt
  // chunk carries 0xFFFE in its place.
  uint16_t tag = 1;
  uint16_t channels = 1;
  uint32_t rate = 8000;
  uint16_t bits = 16;
  bool extensible = false;
  bool extraChunk = false;  // an odd-sized chunk before "fmt ", to check padding
};

// Little-endian, as WAV requires: 0x1234 is stored as 0x34, 0x12. Bits above the lowest 16 are
// dropped.
void Put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
// Writes exactly four characters and no terminator, so the id must have at least four.
void PutId(std::vector<uint8_t>& b, const char* id) {
  for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>(id[k]));
}

// Writes the chunks in file order: RIFF header, the optional odd chunk, fmt, then data. The data
// bytes go in as given, even when they do not fill a whole frame, which the partial-frame case
// relies on.
std::vector<uint8_t> MakeWav(const WavFormat& w, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> b;
  PutId(b, "RIFF");
  // Placeholder for the RIFF size, which is known only once the chunks are written.
  Put32(b, 0);
  PutId(b, "WAVE");
  if (w.extraChunk) {
    PutId(b, "LIST");
    // The size says 3 while 4 bytes follow, because the pad byte is not counted. A reader that
    // skips just 3 would look for "fmt " one byte too early.
    Put32(b, 3);
    b.insert(b.end(), {'a', 'b', 'c', 0});
  }
  PutId(b, "fmt ");
  // The extensible form adds a 2-byte size field and the 22 bytes it announces: 16 + 2 + 22 = 40.
  Put32(b, w.extensible ? 40 : 16);
  Put16(b, w.extensible ? 0xFFFE : w.tag);
  Put16(b, w.channels);
  Put32(b, w.rate);
  // Bytes in a frame, one sample for each channel: 2 channels of 16 bits give 4.
  const uint32_t block = w.channels * w.bits / 8u;
  Put32(b, w.rate * block);
  Put16(b, block);
  Put16(b, w.bits);
  if (w.extensible) {
    Put16(b, 22);
    Put16(b, w.bits);
    Put32(b, 0);
    Put16(b, w.tag);  // first two bytes of the sub-format GUID
    // The sub-format GUID is 16 bytes long; these 14 follow the 2 bytes of the tag.
    b.insert(b.end(), 14, 0);
  }
  PutId(b, "data");
  Put32(b, static_cast<uint32_t>(data.size()));
  b.insert(b.end(), data.begin(), data.end());
  // The RIFF size leaves out the first 8 bytes, its own id and size field. With 64 data bytes a
  // plain file has 108 bytes and stores 100.
  const uint32_t riff = static_cast<uint32_t>(b.size() - 8);
  for (int k = 0; k < 4; ++k) b[4 + k] = static_cast<uint8_t>(riff >> (8 * k));
  return b;
}

std::shared_ptr<AudioClip> Decode(const std::vector<uint8_t>& bytes, std::string& error) {
  return AudioClip::LoadFromMemory(bytes.data(), bytes.size(), "test", error);
}

// Gives an empty vector if the file cannot be opened; the caller checks that it exists beforehand.
std::vector<uint8_t> ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The CRC-32 variant used by Ogg: highest bit first, starting from 0 and with no final inversion,
// so the common zlib-style CRC would not match. The page's own checksum field must be zero while
// this runs.
uint32_t OggPageCrc(const uint8_t* p, size_t n) {
  uint32_t crc = 0;
  for (size_t k = 0; k < n; ++k) {
    crc ^= static_cast<uint32_t>(p[k]) << 24;
    for (int b = 0; b < 8; ++b) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
  }
  return crc;
}

std::filesystem::path AssetFile(const char* rel) {
  return std::filesystem::path(TestWorld::SourceDir()) / "assets" / rel;
}

TEST(AudioClipTest, DecodesPcmWav) {
  struct Case {
    const char* label;
    WavFormat format;
    std::vector<uint8_t> data;
    int channels;
    std::vector<int16_t> samples;
  };
  // 8-bit samples are unsigned around 128 and are widened by 256, so 255 becomes 127 * 256 and 0
  // becomes -32768. In the last case 5 bytes hold one whole 4-byte stereo frame, and the odd byte
  // is dropped.
  const std::vector<Case> cases = {
      {"16-bit mono", {}, {0x01, 0x00, 0xFF, 0x7F, 0x00, 0x80}, 1, {1, 32767, -32768}},
      {"8-bit mono", {.bits = 8}, {128, 255, 0}, 1, {0, 127 * 256, -32768}},
      {"16-bit stereo", {.channels = 2}, {0x02, 0x00, 0xFE, 0xFF, 0x03, 0x00, 0xFD, 0xFF}, 2, {2, -2, 3, -3}},
      {"extensible", {.extensible = true}, {0x05, 0x00}, 1, {5}},
      {"padded extra chunk", {.extraChunk = true}, {0x07, 0x00}, 1, {7}},
      {"partial last frame dropped", {.channels = 2}, {0x01, 0x00, 0x02, 0x00, 0x03}, 2, {1, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::string error;
    auto clip = Decode(MakeWav(c.format, c.data), error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->channels, c.channels);
    EXPECT_EQ(clip->sampleRate, 8000);
    EXPECT_EQ(clip->samples(), c.samples);
    // Length counts frames, not samples: the four stereo samples make 2 frames, or 2 / 8000 s.
    EXPECT_FLOAT_EQ(clip->length(), static_cast<float>(c.samples.size() / c.channels) / 8000.0f);
  }
}

TEST(AudioClipTest, RejectsBadDataWithAnError) {
  const std::vector<uint8_t> pcm(64, 0x10);
  const std::vector<uint8_t> good = MakeWav({}, pcm);
  std::vector<uint8_t> random(2048);
  // A fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 rng(7);
  for (auto& b : random) b = static_cast<uint8_t>(rng());
  std::vector<uint8_t> oggGarbage = random;
  // The right magic sends the random bytes to the Ogg path instead of the "unrecognised" error.
  std::copy_n("OggS", 4, oggGarbage.begin());
  std::vector<uint8_t> truncatedData = good;
  // The data chunk still claims 64 bytes, but 54 are left.
  truncatedData.resize(good.size() - 10);
  // 12 bytes of RIFF header, 8 of chunk header and 16 of fmt make 36.
  std::vector<uint8_t> noData(good.begin(), good.begin() + 36);  // RIFF header and fmt chunk only

  struct Case {
    const char* label;
    std::vector<uint8_t> bytes;
    // A part of the expected error text. It ties the refusal to the intended cause, since a clip
    // refused for another reason would pass a plain failure check.
    const char* message;
  };
  const std::vector<Case> cases = {
      {"empty", {}, "too short"},
      {"truncated header", {good.begin(), good.begin() + 10}, "RIFF"},
      {"RIFF but not WAVE", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' '}, "not WAVE"},
      {"float samples", MakeWav({.tag = 3, .bits = 32}, pcm), "PCM only"},
      {"24-bit", MakeWav({.bits = 24}, pcm), "bit depth"},
      {"six channels", MakeWav({.channels = 6}, pcm), "channel count"},
      {"extensible non-PCM", MakeWav({.tag = 3, .extensible = true}, pcm), "PCM only"},
      {"no samples", MakeWav({}, {}), "no audio data"},
      {"truncated data chunk", truncatedData, "truncated data"},
      {"no data chunk", noData, "no data chunk"},
      {"random bytes", random, "unrecognised"},
      {"Ogg magic then garbage", oggGarbage, "Ogg"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::string error;
    EXPECT_FALSE(Decode(c.bytes, error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  // Every cut of a valid file is either an error or a shorter clip, never a crash.
  for (size_t n = 0; n < good.size(); ++n) {
    std::string error;
    auto clip = AudioClip::LoadFromMemory(good.data(), n, "cut", error);
    // What must not happen is a null clip with no message.
    EXPECT_TRUE(clip || !error.empty()) << n;
  }
  std::string error;
  EXPECT_FALSE(AudioClip::LoadFromFile("no/such/file.wav", error));
  EXPECT_NE(error.find("cannot open"), std::string::npos);
}

TEST(AudioClipTest, LoadsCommittedWavAndOgg) {
  const auto wav = AssetFile("audio/sfx/jump.wav");
  const auto ogg = AssetFile("audio/music/menu.ogg");
  if (!std::filesystem::exists(wav) || !std::filesystem::exists(ogg)) GTEST_SKIP() << "audio assets not generated";
  // This test has no TestWorld, so it sets the root that the relative names below are resolved
  // against.
  Assets::SetRoot(AssetFile(""));
  for (const char* rel : {"audio/sfx/jump.wav", "audio/music/menu.ogg"}) {
    SCOPED_TRACE(rel);
    std::string error;
    auto clip = Assets::Load<AudioClip>(rel, &error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->name, std::filesystem::path(rel).stem().string());
    EXPECT_EQ(clip->assetPath, rel);
    EXPECT_TRUE(clip->channels == 1 || clip->channels == 2);
    EXPECT_GE(clip->sampleRate, 8000);
    EXPECT_GT(clip->length(), 0.05f);
    // The length known at load (Ogg: before decoding) is what decodes.
    const size_t frames = clip->frames();
    EXPECT_EQ(clip->samples().size(), frames * static_cast<size_t>(clip->channels));
    // A decoder that returned the right number of samples but all zeros would pass the size check
    // above.
    EXPECT_TRUE(std::any_of(clip->samples().begin(), clip->samples().end(), [](int16_t s) { return s != 0; }));
  }
  // Damaged Ogg data is refused before the decoder sees it.
  const std::vector<uint8_t> bytes = ReadFile(ogg);
  // The cuts run from the bare "OggS" magic to a file that lacks just its last byte.
  for (size_t n : {size_t{4}, size_t{30}, size_t{200}, size_t{5000}, bytes.size() / 2, bytes.size() - 1}) {
    std::string error;
    EXPECT_FALSE(AudioClip::LoadFromMemory(bytes.data(), n, "cut", error)) << n;
    EXPECT_NE(error.find("truncated"), std::string::npos) << error;
  }
  std::vector<uint8_t> flipped = bytes;
  // Changes one bit and leaves the size alone, so the refusal must come from the checksum and not
  // from the truncation check.
  flipped[flipped.size() / 2] ^= 0x10;
  std::string error;
  EXPECT_FALSE(Decode(flipped, error));
  EXPECT_NE(error.find("checksum"), std::string::npos) << error;

  // A comment header that claims more bytes than it has, with a valid page checksum.
  std::vector<uint8_t> lying = bytes;
  const uint8_t tag[] = {3, 'v', 'o', 'r', 'b', 'i', 's'};
  auto at = std::search(lying.begin(), lying.end(), std::begin(tag), std::end(tag));
  ASSERT_NE(at, lying.end());
  // The packet opens with its type, 3, and "vorbis", 7 bytes in all; the 4-byte vendor length
  // follows.
  const size_t len = static_cast<size_t>(at - lying.begin()) + 7;
  // Stored low byte first, this reads as 0x7FF0F0F0, about two billion bytes and still positive as
  // a signed 32-bit number.
  for (int k = 0; k < 4; ++k) lying[len + k] = k == 3 ? 0x7F : 0xF0;
  // Walk back from the changed field to the "OggS" that opens its page, because the checksum
  // covers a whole page.
  size_t page = len;
  while (std::memcmp(&lying[page], "OggS", 4) != 0) --page;
  // A page header has 27 fixed bytes, the last of them the number of segments. A table with one
  // size byte for each segment comes next, and the sum of those sizes is the length of the body.
  size_t total = 27 + lying[page + 26];
  for (size_t k = 0; k < lying[page + 26]; ++k) total += lying[page + 27 + k];
  // The checksum is defined over the page with its own field set to zero, so clear it before
  // computing.
  std::fill_n(lying.begin() + static_cast<ptrdiff_t>(page) + 22, 4, 0);
  const uint32_t crc = OggPageCrc(&lying[page], total);
  // Without a matching checksum the page would be refused as in the flipped case above, and the
  // comment header check would not be reached.
  for (int k = 0; k < 4; ++k) lying[page + 22 + k] = static_cast<uint8_t>(crc >> (8 * k));
  EXPECT_FALSE(Decode(lying, error));
  EXPECT_NE(error.find("comment header"), std::string::npos) << error;
}

// ---- playback -----------------------------------------------------------------

std::shared_ptr<AudioClip> Tone(const char* name, float seconds, int channels = 1, int rate = 8000) {
  // Adding 0.5 rounds to the nearest frame, so a length such as 0.1 s cannot lose one to float
  // error.
  const size_t frames = static_cast<size_t>(seconds * static_cast<float>(rate) + 0.5f);
  std::vector<int16_t> s(frames * static_cast<size_t>(channels));
  // A sawtooth that repeats after 40 samples and runs from -16000 to 39 * 800 - 16000 = 15200,
  // well inside the 16-bit range.
  for (size_t k = 0; k < s.size(); ++k) s[k] = static_cast<int16_t>((k % 40) * 800 - 16000);
  return AudioClip::FromSamples(name, std::move(s), channels, rate);
}

struct ClockCase {
  const char* label;
  float pitch;
  bool loop;
  float timeScale;
  // One frame short of the end: a 1 s tone lasts 60 frames at pitch 1 and 30 at pitch 2. The loop
  // case does not read it.
  int framesStillPlaying;  // at 60 frames a second
};
const ClockCase kClockCases[] = {
    {"pitch 1", 1.0f, false, 1.0f, 59},
    {"pitch 2", 2.0f, false, 1.0f, 29},
    {"game time scale does not matter", 1.0f, false, 0.25f, 59},
    {"loop", 1.0f, true, 1.0f, 0},
};

// The same clock under both backends; run silent (OpenAL on its null driver).
void CheckClock(TestWorld& tw) {
  auto clip = Tone("tone", 1.0f);
  for (const auto& c : kClockCases) {
    SCOPED_TRACE(c.label);
    // A global, set back to 1 after the loop so that it does not leak into what runs next. The
    // 0.25 case expects the same 59 frames, as audio runs on unscaled time.
    Time::timeScale = c.timeScale;
    auto* src = tw.Create(c.label)->AddComponent<AudioSource>();
    src->SetClip(clip);
    src->SetPitch(c.pitch);
    src->SetLoop(c.loop);
    src->Play();
    if (c.loop) {
      tw.Step(150);
      EXPECT_TRUE(src->isPlaying());
      EXPECT_NEAR(src->time(), 0.5f, 0.02f);  // 2.5 s into a 1 s loop
    } else {
      // Look at the clock midway: 59 / 2 is 29 frames, or 0.483 s. At pitch 2 it is 14 frames, and
      // 2 * 14 / 60 = 0.467 s of the clip.
      tw.Step(c.framesStillPlaying / 2);
      EXPECT_NEAR(src->time(), c.pitch * static_cast<float>(c.framesStillPlaying / 2) / 60.0f, 1e-3f);
      // Subtracting, rather than stepping the half again, keeps the frame lost when an odd count
      // is halved.
      tw.Step(c.framesStillPlaying - c.framesStillPlaying / 2);
      EXPECT_TRUE(src->isPlaying());
      // The first of these steps reaches the end of the clip and the second leaves room for
      // rounding.
      tw.Step(2);
      EXPECT_FALSE(src->isPlaying());
      EXPECT_EQ(src->time(), 0.0f);
    }
    // Stops the loop before the next case. The other sources have ended by now, so for them this
    // must record nothing.
    src->Stop();
  }
  Time::timeScale = 1.0f;
  for (const auto& e : AudioTrace::Take()) {
    if (e.event == "stop") {
      EXPECT_EQ(e.source, "/loop") << "a clip ending by itself is not a stop";
    }
  }
}

TEST(AudioSourceTest, ClockStopsAtClipEndScaledByPitchAndLoops) {
  TestWorld tw;
  CheckClock(tw);
}

TEST(AudioSourceTest, OpenALBackendKeepsTheSameClock) {
  // Must come before the AudioSystem is built, because OpenAL Soft reads its driver list when it
  // starts up. The null driver needs no sound hardware.
  setenv("ALSOFT_DRIVERS", "null", 1);
  TestWorld tw;
  AudioSystem al(AudioBackendKind::OpenAL);
  ASSERT_EQ(al.backend(), AudioBackendKind::OpenAL) << "OpenAL Soft's null driver should always open";
  tw.world().AddSystem(&al, 50);
  // TestWorld has an audio system of its own; make sure that the sources below use this one.
  ASSERT_EQ(AudioSystem::Current(), &al);
  CheckClock(tw);

  // Settings changes, restarts, a stereo clip and clip release while the device is live.
  auto* src = tw.Create("Busy")->AddComponent<AudioSource>();
  src->SetClip(Tone("stereo", 0.2f, 2, 22050));
  src->Play();
  src->SetVolume(0.3f);
  src->SetMute(true);
  src->SetPitch(0.0f);
  src->Play();
  tw.Step(2);
  // Takes the clip away from a source that was just told to play, then plays with none, which must
  // be harmless and leave it not playing.
  src->SetClip(nullptr);
  src->Play();
  EXPECT_FALSE(src->isPlaying());
  tw.Step(1);
  al.SetMasterVolume(0.5f);
  // The settings above are mostly not checked one by one; a call that OpenAL refused would show up
  // here in the log.
  EXPECT_FALSE(tw.LogContains("OpenAL error")) << "AL calls were rejected";
  // The system is a local and is destroyed before the world, so it has to be taken out first or
  // the world would keep a dangling pointer.
  tw.world().RemoveSystem(&al);
}

TEST(AudioSourceTest, BogusDeviceFallsBackToSilence) {
  setenv("ALSOFT_DRIVERS", "null", 1);
  TestWorld tw;
  AudioSystem al(AudioBackendKind::OpenAL, "no such device");
  // The requested backend stays as asked, and backend() tells what is really running.
  EXPECT_EQ(al.requestedBackend(), AudioBackendKind::OpenAL);
  EXPECT_EQ(al.backend(), AudioBackendKind::Null);
  EXPECT_TRUE(tw.LogContains("running silent"));
  tw.world().AddSystem(&al, 50);
  CheckClock(tw);
  tw.world().RemoveSystem(&al);
}

TEST(AudioSourceTest, TraceRecordsPlaysAndStopsWithSourceNames) {
  TestWorld tw;
  GameObject* level = tw.Create("Level");
  GameObject* guard = tw.Create("Guard", level->transform());
  // Two sources on one object are told apart in the trace as #0 and #1, in the order they were
  // added. The door has one source and gets no suffix.
  auto* steps = guard->AddComponent<AudioSource>();
  auto* voice = guard->AddComponent<AudioSource>();
  auto* door = tw.Create("Door", level->transform())->AddComponent<AudioSource>();
  auto clip = Tone("step", 0.5f);
  steps->SetClip(clip);
  steps->SetLoop(true);
  voice->SetClip(Tone("shout", 0.1f));
  voice->SetVolume(0.5f);
  voice->SetPitch(1.5f);  // pitch change with a clip: recorded
  // Drops the events of the setup, so that the list below starts with the first Play.
  AudioTrace::Clear();

  // Moves the clock off zero, so the frame numbers checked at the end mean something.
  tw.Step(3);
  steps->Play();
  voice->Play();
  door->Play();  // no clip: recorded, but nothing plays
  door->Stop();  // nothing was playing: not recorded
  // At pitch 1.5 the 0.1 s shout lasts about 4 frames, well under 10.
  tw.Step(10);   // the shout ends by itself: not recorded
  EXPECT_FALSE(voice->isPlaying());
  voice->Stop();
  voice->Play();
  voice->Play();            // replaces itself, from the start
  guard->SetActive(false);  // both playing sources stop

  struct Expect {
    const char* source;
    const char* event;
    const char* clip;
    bool loop;
    float pitch;
    float volume;
  };
  const std::vector<Expect> expected = {
      {"/Level/Guard#0", "play", "step", true, 1.0f, 1.0f},   {"/Level/Guard#1", "play", "shout", false, 1.5f, 0.5f},
      {"/Level/Door", "play", "", false, 1.0f, 1.0f},         {"/Level/Guard#1", "play", "shout", false, 1.5f, 0.5f},
      {"/Level/Guard#1", "play", "shout", false, 1.5f, 0.5f}, {"/Level/Guard#0", "stop", "step", true, 1.0f, 1.0f},
      {"/Level/Guard#1", "stop", "shout", false, 1.5f, 0.5f},
  };
  const auto events = AudioTrace::Take();
  // Fatal, because the loop below indexes both lists with the same counter.
  ASSERT_EQ(events.size(), expected.size());
  for (size_t k = 0; k < events.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(events[k].source, expected[k].source);
    EXPECT_EQ(events[k].event, expected[k].event);
    EXPECT_EQ(events[k].clip, expected[k].clip);
    EXPECT_EQ(events[k].loop, expected[k].loop);
    EXPECT_FLOAT_EQ(events[k].pitch, expected[k].pitch);
    EXPECT_FLOAT_EQ(events[k].volume, expected[k].volume);
  }
  EXPECT_EQ(events[0].frame, 3);
  // 3 steps before the first Play and 10 after it; no step follows, so the last events share frame
  // 13.
  EXPECT_EQ(events.back().frame, 13);
  EXPECT_NEAR(events.back().time, 13.0f / 60.0f, 1e-4f);  // game time of frame 13
  EXPECT_FALSE(steps->isPlaying());
  EXPECT_EQ(tw.audio().PlayingCount(), 0u);
  EXPECT_TRUE(AudioTrace::Peek().empty());
}

TEST(AudioSourceTest, MuteAndPitchEventsOnlyOnChange) {
  TestWorld tw;
  auto* src = tw.Create("Hero")->AddComponent<AudioSource>();
  // Unrecorded but still applied, which is why the mute event below carries pitch 2.
  src->SetPitch(2.0f);  // no clip yet: not recorded
  src->SetClip(Tone("swing", 0.3f));
  src->SetMute(true);
  src->SetMute(true);
  src->SetPitch(2.0f);
  src->SetVolume(0.2f);  // volume is not traced
  src->SetPitch(9.0f);   // clamped to 3
  src->SetMute(false);

  std::vector<std::pair<std::string, float>> got;
  for (const auto& e : AudioTrace::Take()) got.emplace_back(e.event, e.pitch);
  // Each entry holds the pitch at the time of the event. The second SetMute(true) and the repeated
  // pitch of 2 change nothing and leave no entry.
  const std::vector<std::pair<std::string, float>> want = {{"mute", 2.0f}, {"pitch", 3.0f}, {"unmute", 3.0f}};
  EXPECT_EQ(got, want);
}

TEST(AudioSourceTest, EnableDisableAndDestroy) {
  TestWorld tw;
  GameObject* go = tw.Create("Torch");
  // Kept inactive during setup, so that playOnAwake is already set when the object is first
  // activated.
  go->SetActive(false);
  auto* src = go->AddComponent<AudioSource>();
  src->SetClip(Tone("fire", 1.0f));
  src->SetLoop(true);
  src->playOnAwake = true;
  src->Play();  // inactive: refused with a warning
  EXPECT_FALSE(src->isPlaying());
  EXPECT_TRUE(tw.LogContains("cannot play a disabled AudioSource"));

  go->SetActive(true);
  EXPECT_TRUE(src->isPlaying());
  tw.Step(10);
  src->SetEnabled(false);
  EXPECT_FALSE(src->isPlaying());
  src->SetEnabled(true);  // plays again from the start
  EXPECT_TRUE(src->isPlaying());
  EXPECT_EQ(src->time(), 0.0f);

  Destroy(go);
  // The destroy has to have taken effect before the count is read, hence the step.
  tw.Step(1);
  EXPECT_EQ(tw.audio().PlayingCount(), 0u);
  std::vector<std::string> events;
  for (const auto& e : AudioTrace::Take()) events.push_back(e.event);
  // The refused Play at the start leaves no event, and disabling and destroying each count as a
  // stop.
  EXPECT_EQ(events, (std::vector<std::string>{"play", "stop", "play", "stop"}));
}

TEST(AudioSourceTest, RegisteredFieldsAndMethods) {
  TestWorld tw;
  auto* src = tw.Create("Radio")->AddComponent<AudioSource>();
  src->SetClip(Tone("song", 1.0f));
  std::string err;
  Value v;
  ASSERT_TRUE(TypeRegistry::SetField(*src, "pitch", Value::Float(0.5), err)) << err;
  ASSERT_TRUE(TypeRegistry::SetField(*src, "loop", Value::Bool(true), err)) << err;
  EXPECT_EQ(src->pitch(), 0.5f);
  EXPECT_TRUE(src->loop());
  // isPlaying is registered for reading, as shown below, but a write must be refused.
  EXPECT_FALSE(TypeRegistry::SetField(*src, "isPlaying", Value::Bool(true), err));
  ASSERT_TRUE(TypeRegistry::Call(*src, "Play", {}, v, err)) << err;
  ASSERT_TRUE(TypeRegistry::GetField(*src, "isPlaying", v, err)) << err;
  EXPECT_TRUE(v.b);
  ASSERT_TRUE(TypeRegistry::Call(*src, "Stop", {}, v, err)) << err;
  EXPECT_FALSE(src->isPlaying());
  for (const char* f : {"clip", "volume", "mute", "playOnAwake"})
    EXPECT_TRUE(TypeRegistry::GetField(*src, f, v, err)) << f << ": " << err;

  // Placed last, so a checkout without audio files still runs the checks above.
  if (!std::filesystem::exists(AssetFile("audio/sfx/jump.wav"))) GTEST_SKIP() << "audio assets not generated";
  // Setting the field from a path loads the clip, as the name taken from the file shows.
  ASSERT_TRUE(TypeRegistry::SetField(*src, "clip", Value::String("audio/sfx/jump.wav"), err)) << err;
  EXPECT_EQ(src->clip()->name, "jump");
}

TEST(AudioSourceTest, SourcesOutliveTheirSystem) {
  TestWorld tw;
  auto* src = tw.Create("Echo")->AddComponent<AudioSource>();
  src->SetClip(Tone("echo", 1.0f));
  {
    setenv("ALSOFT_DRIVERS", "null", 1);
    // Building it is enough to make it the system that Play binds to. It is not added to the
    // world, and the end of the block destroys it while the source is playing.
    AudioSystem al(AudioBackendKind::OpenAL);
    src->Play();
    EXPECT_TRUE(src->isPlaying());
  }
  EXPECT_FALSE(src->isPlaying());
  src->Play();  // binds to the world's system now
  // The tone lasts 60 frames. That it ends by itself shows that the world's system is now moving
  // the source's clock.
  tw.Step(70);
  EXPECT_FALSE(src->isPlaying());
}

}  // namespace
}  // namespace kage
