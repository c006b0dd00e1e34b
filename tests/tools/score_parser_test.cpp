/*
 * Checks the score text parser and the MIDI writer from the outside. Each parser test feeds a
 * short score to ParseScore and compares channels, ticks, data bytes or error text with values
 * worked out by hand. The writer test goes one step further: it parses a score, writes it to a
 * temporary file and inspects the raw bytes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "tools/sound/score/midi_writer.h"
#include "tools/sound/score/score_parser.h"

namespace kage::score {
namespace {

// Keeps the track's own event order, so the tests can pair the i-th note-on with the i-th note-off
// by index alone.
std::vector<Event> Notes(const Track& t, std::uint8_t status) {
  std::vector<Event> out;
  for (const Event& e : t.events) {
    if (e.status == status) out.push_back(e);
  }
  return out;
}

TEST(ScoreParserTest, TracksGetTheirOwnChannelsAndTheDrumKitKeepsTen) {
  std::string text = "tempo 60\nlength 4\n";
  // Ten tracks without ch= claim channels in order: m0 to m8 get 0 to 8, and m9 has to step over 9
  // to 10. That leaves 9 free for the kit's explicit request.
  for (int i = 0; i < 10; ++i) text += "track m" + std::to_string(i) + " program=" + std::to_string(i) + "\n";
  text += "track kit program=0 ch=9\n";
  const Score score = ParseScore(text);
  ASSERT_EQ(score.tracks.size(), 11u);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(score.tracks[i].channel, i) << i;
  EXPECT_EQ(score.tracks[9].channel, 10);  // skips the drum channel
  EXPECT_EQ(score.tracks[10].channel, 9);
  // Track a has already been given channel 0 automatically, so b's explicit ch=0 is a clash and
  // must be refused.
  EXPECT_THROW(ParseScore("tempo 60\nlength 4\ntrack a program=1\ntrack b program=2 ch=0\n"), std::runtime_error);
}

TEST(ScoreParserTest, TokensPlaceNotesInTicks) {
  const Score score = ParseScore(
      "tempo 120\nlength 8\nloop yes\n"
      "track k program=107\n"
      "pattern p\n"
      "  v=70 l=0.5 d4:1 r:1/2 f#3+a3:1/2!100  # a comment after a sharp\n"
      "  t=12 l=1 c4:2\n"
      "play k p p*0\n");
  EXPECT_TRUE(score.looped);
  // 8 beats at 120 bpm are half a second each, hence 4 seconds.
  EXPECT_DOUBLE_EQ(score.Seconds(score.lengthBeats), 4.0);
  const auto on = Notes(score.tracks[0], 0x90);
  const auto off = Notes(score.tracks[0], 0x80);
  // Two single notes and a two-note chord make four; p*0 must add none.
  ASSERT_EQ(on.size(), 4u);
  struct Want {
    int key;
    std::int64_t on, off;
    int vel;
  };
  // At 480 ticks a beat, l=0.5 halves how long d4 sounds (0 to 240) but not its beat. The rest
  // then moves the chord to 720, where half a beat at l=0.5 lasts 120 ticks. !100 applies to the
  // chord only, so c4 falls back to v=70, and t=12 lifts it from 60 to 72.
  const Want want[] = {{62, 0, 240, 70}, {54, 720, 840, 100}, {57, 720, 840, 100}, {72, 960, 1920, 70}};
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(on[i].data1, want[i].key);
    EXPECT_EQ(on[i].tick, want[i].on);
    EXPECT_EQ(off[i].tick, want[i].off);
    EXPECT_EQ(on[i].data2, want[i].vel);
  }
}

TEST(ScoreParserTest, RampsSpanTheirBeatsWithoutMovingTime) {
  const Score score = ParseScore("tempo 60\nlength 4\ntrack s program=48\npattern p\n  x=20>100:2 a3:4\nplay s p\n");
  const auto cc = Notes(score.tracks[0], 0xB0);
  ASSERT_FALSE(cc.empty());
  EXPECT_EQ(cc.front().tick, 0);
  EXPECT_EQ(cc.front().data2, 20);
  EXPECT_EQ(cc.back().tick, 2 * kTicksPerBeat);
  EXPECT_EQ(cc.back().data2, 100);
  // The two-beat ramp stands before the note in the text, yet the note still starts at tick 0.
  EXPECT_EQ(Notes(score.tracks[0], 0x90).front().tick, 0);
}

TEST(ScoreParserTest, MistakesNameTheirLine) {
  const std::string head = "tempo 60\nlength 4\ntrack k program=1\n";
  const struct {
    const char* body;
    const char* line;
  } cases[] = {
      {"pattern p\n  a4:5\nplay k p\n", "line 5"},   // runs past the length
      {"play k nothing\n", "line 4"},                // unknown pattern
      {"pattern p\n  h4:1\nplay k p\n", "line 5"},   // no such note
      {"pattern p\n  a4\nplay k p\n", "line 5"},     // no duration
      {"play ghost p\n", "line 4"},                  // unknown track
      {"a4:1\n", "line 4"},                          // a token outside a pattern
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    try {
      ParseScore(head + c.body);
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.line), std::string::npos) << e.what();
    }
  }
}

TEST(MidiWriterTest, WritesATempoTrackAndOneTrackPerPart) {
  const Score score = ParseScore(
      "tempo 90\nlength 4\ntrack a program=1\ntrack b program=2\npattern p\n  c4:4\nplay a p\nplay b p\n");
  const auto path = std::filesystem::temp_directory_path() / "kage_score_test.mid";
  WriteMidi(score, path.string());
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(path);
  ASSERT_GE(bytes.size(), 14u);
  EXPECT_EQ(bytes.substr(0, 4), "MThd");
  EXPECT_EQ(static_cast<unsigned char>(bytes[11]), 3u);  // tempo track + two parts
  std::size_t tracks = 0;
  // Resuming four bytes on steps past the tag just counted.
  for (std::size_t at = bytes.find("MTrk"); at != std::string::npos; at = bytes.find("MTrk", at + 4)) ++tracks;
  EXPECT_EQ(tracks, 3u);
  // 666,667 us a beat at 90 bpm, right after the tempo meta event's header.
  EXPECT_NE(bytes.find(std::string("\xFF\x51\x03\x0A\x2C\x2B", 6)), std::string::npos);
}

}  // namespace
}  // namespace kage::score
