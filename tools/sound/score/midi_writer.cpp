/*
 * Turns a finished Score into the bytes of a Standard MIDI File. WriteMidi works out one end tick
 * for the whole file, then writes the header, the tempo track and one track per score track. Each
 * body is built in memory first, because PutChunk must write its length ahead of it. Absolute
 * ticks become delta times in NoteTrack, after the events are sorted.
 */
#include "midi_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <stdexcept>

namespace kage::score {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Seven bits go in each byte, low group first into buf, then reversed on output so that the high
// group leads; every byte but the last has its top bit set. A delta of 480 comes out as 0x83 0x60.
void PutVarLen(Bytes& out, std::uint32_t v) {
  std::uint8_t buf[5];
  int n = 0;
  buf[n++] = static_cast<std::uint8_t>(v & 0x7Fu);
  while ((v >>= 7) != 0) buf[n++] = static_cast<std::uint8_t>(0x80u | (v & 0x7Fu));
  while (n > 0) out.push_back(buf[--n]);
}

void PutBE(Bytes& out, std::uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFFu));
}

void PutChunk(std::ofstream& file, const char* id, const Bytes& body) {
  Bytes head(id, id + 4);
  PutBE(head, static_cast<std::uint32_t>(body.size()), 4);
  file.write(reinterpret_cast<const char*>(head.data()), static_cast<std::streamsize>(head.size()));
  file.write(reinterpret_cast<const char*>(body.data()), static_cast<std::streamsize>(body.size()));
}

void EndTrack(Bytes& body, std::int64_t delta) {
  // A note-off may fall slightly past endTick when the tail is short, and a negative delta would
  // turn into a huge unsigned one.
  PutVarLen(body, static_cast<std::uint32_t>(std::max<std::int64_t>(0, delta)));
  body.insert(body.end(), {0xFF, 0x2F, 0x00});
}

Bytes TempoTrack(const Score& score, std::int64_t endTick) {
  Bytes body;
  const auto usPerBeat = static_cast<std::uint32_t>(std::lround(60'000'000.0 / score.tempo));
  PutVarLen(body, 0);
  body.insert(body.end(), {0xFF, 0x51, 0x03});
  PutBE(body, usPerBeat, 3);
  EndTrack(body, endTick);
  return body;
}

Bytes NoteTrack(const Track& track, std::int64_t endTick) {
  std::vector<Event> events = track.events;
  const auto ch = static_cast<std::uint8_t>(track.channel);
  const std::vector<Event> setup = {
      {0, 0xB0, 0, 0},  // bank 0; channel 10 is the drum kit anyway
      {0, 0xC0, static_cast<std::uint8_t>(track.program), 0},
      {0, 0xB0, 7, static_cast<std::uint8_t>(track.volume)},
      {0, 0xB0, 10, static_cast<std::uint8_t>(track.pan)},
      {0, 0xB0, 91, static_cast<std::uint8_t>(track.reverb)},
      {0, 0xB0, 93, static_cast<std::uint8_t>(track.chorus)},
      {0, 0xB0, 11, 127},
  };
  // The defaults go in front and the sort is stable, so an expression setting at tick 0 still
  // comes after the 127 written here and wins.
  events.insert(events.begin(), setup.begin(), setup.end());
  // At one tick: set-up first, then note-offs before note-ons, so a repeated
  // pitch is released before it is struck again.
  auto rank = [](const Event& e) { return e.status == 0x90 ? 2 : (e.status == 0x80 ? 1 : 0); };
  // A ramp stores its events ahead of the notes played under it, so the list does not arrive in
  // tick order.
  std::stable_sort(events.begin(), events.end(), [&](const Event& a, const Event& b) {
    return a.tick != b.tick ? a.tick < b.tick : rank(a) < rank(b);
  });
  Bytes body;
  std::int64_t last = 0;
  for (const Event& e : events) {
    PutVarLen(body, static_cast<std::uint32_t>(e.tick - last));
    last = e.tick;
    body.push_back(static_cast<std::uint8_t>(e.status | ch));
    body.push_back(e.data1);
    if (e.status != 0xC0) body.push_back(e.data2);
  }
  EndTrack(body, endTick - last);
  return body;
}

}  // namespace

void WriteMidi(const Score& score, const std::string& path) {
  std::ofstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot write " + path);
  // The tail is turned into beats first: 4 seconds at 90 BPM add 6 beats, or 2880 ticks.
  const auto endTick = static_cast<std::int64_t>(
      std::lround((score.lengthBeats + score.tailSeconds * score.tempo / 60.0) * kTicksPerBeat));
  Bytes header;
  PutBE(header, 1, 2);
  PutBE(header, static_cast<std::uint32_t>(score.tracks.size() + 1), 2);
  PutBE(header, kTicksPerBeat, 2);
  PutChunk(file, "MThd", header);
  PutChunk(file, "MTrk", TempoTrack(score, endTick));
  for (const Track& t : score.tracks) PutChunk(file, "MTrk", NoteTrack(t, endTick));
  if (!file) throw std::runtime_error("failed writing " + path);
}

}  // namespace kage::score
