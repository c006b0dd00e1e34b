/*
 * Reads a text score in one pass and lays its patterns out as timed MIDI events. ParseScore stores
 * pattern tokens unread, and only a play line expands them: a Player runs the tokens against the
 * named track, appending events and moving that track's endTick forward. Tracks and patterns must
 * therefore stand above the play lines that use them, and so must the length. Errors go through
 * Fail, which throws with the line number, so a bad token is reported where it was written, but
 * only once its pattern is played.
 */
#include "score_parser.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <sstream>
#include <stdexcept>

namespace kage::score {

namespace {

// A token and the line it was written on, so errors point at the right place.
struct Token {
  std::string text;
  int line = 0;
};

struct Pattern {
  std::vector<Token> tokens;
};

[[noreturn]] void Fail(int line, const std::string& what) {
  throw std::runtime_error("line " + std::to_string(line) + ": " + what);
}

double ParseNumber(const std::string& s, int line) {
  try {
    const auto slash = s.find('/');
    if (slash != std::string::npos) return std::stod(s.substr(0, slash)) / std::stod(s.substr(slash + 1));
    std::size_t used = 0;
    const double v = std::stod(s, &used);
    // Fail throws a runtime_error, which the handler below does not catch; that one is for stod,
    // whose invalid_argument and out_of_range are logic errors.
    if (used != s.size()) Fail(line, "bad number '" + s + "'");
    return v;
  } catch (const std::logic_error&) {
    Fail(line, "bad number '" + s + "'");
  }
}

// A name starting with a digit is taken as the key number itself, as in 38. Otherwise the letter
// gives the semitone within the octave, each # or b after it moves that by one, and the rest is
// the octave, with c4 at 60: f#3 is 5 + 1 + 12 * 4 = 54.
int ParseKey(const std::string& s, int line) {
  if (!s.empty() && std::isdigit(static_cast<unsigned char>(s[0]))) return static_cast<int>(ParseNumber(s, line));
  static const std::map<char, int> steps = {{'c', 0}, {'d', 2}, {'e', 4}, {'f', 5}, {'g', 7}, {'a', 9}, {'b', 11}};
  const auto it = steps.find(static_cast<char>(std::tolower(static_cast<unsigned char>(s.empty() ? ' ' : s[0]))));
  if (it == steps.end()) Fail(line, "bad note '" + s + "'");
  int key = it->second;
  std::size_t i = 1;
  for (; i < s.size() && (s[i] == '#' || s[i] == 'b'); ++i) key += s[i] == '#' ? 1 : -1;
  if (i >= s.size()) Fail(line, "note without octave '" + s + "'");
  return key + 12 * (static_cast<int>(ParseNumber(s.substr(i), line)) + 1);
}

std::uint8_t Clamp7(double v) { return static_cast<std::uint8_t>(std::clamp(static_cast<int>(std::lround(v)), 0, 127)); }

// Deterministic jitter for a track's timing and dynamics.
class Jitter {
 public:
  // The added 1 keeps seed 0 from giving a zero state, which the shifts and xors in Next could
  // never leave.
  explicit Jitter(std::uint64_t seed) : state(seed * 2654435761u + 1) {}
  double Next() {  // in [-1, 1)
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return static_cast<double>(state >> 11) / static_cast<double>(1ull << 52) - 1.0;
  }

 private:
  std::uint64_t state;
};

// Parsing state kept beside the track. The jitter lives here and not in Player, so it runs on from
// one pattern to the next and a repeated pattern draws fresh offsets.
struct TrackState {
  Track track;
  int human = 0;
  Jitter jitter{1};
};

// Expands one pattern's tokens onto a track from its current end.
class Player {
 public:
  Player(TrackState& ts, const Score& score) : ts(ts), score(score) {}

  void Run(const std::vector<Token>& tokens) {
    for (const Token& tok : tokens) {
      line = tok.line;
      Play(tok.text);
    }
  }

 private:
  std::int64_t Ticks(double beats) const { return std::llround(beats * kTicksPerBeat); }

  // Writes expression or bend at the track's current end without moving it, so the notes that
  // follow sound under it. Anything but 'x' is treated as bend, so Play passes only these two
  // kinds.
  void Control(char kind, const std::string& value) {
    const auto arrow = value.find('>');
    auto emit = [&](std::int64_t tick, double v) {
      if (kind == 'x') {
        ts.track.events.push_back({tick, 0xB0, 11, Clamp7(v)});
      } else {
        // 200 cents is full scale around the centre 8192: b=100 gives 8192 + 4096 = 12288, sent as
        // low seven bits 0 and high seven bits 96.
        const int bend = std::clamp(8192 + static_cast<int>(std::lround(v / 200.0 * 8191.0)), 0, 16383);
        ts.track.events.push_back(
            {tick, 0xE0, static_cast<std::uint8_t>(bend & 0x7F), static_cast<std::uint8_t>(bend >> 7)});
      }
    };
    const std::int64_t now = ts.track.endTick;
    if (arrow == std::string::npos) return emit(now, ParseNumber(value, line));
    const auto colon = value.find(':');
    if (colon == std::string::npos || colon < arrow) Fail(line, "ramp needs A>B:BEATS");
    const double a = ParseNumber(value.substr(0, arrow), line);
    const double b = ParseNumber(value.substr(arrow + 1, colon - arrow - 1), line);
    const std::int64_t span = Ticks(ParseNumber(value.substr(colon + 1), line));
    // One event every 30 ticks: x=40>100:1 writes 17 of them, from 40 at the start to 100 at tick
    // 480.
    const std::int64_t step = kTicksPerBeat / 16;
    for (std::int64_t t = 0; t <= span; t += step) emit(now + t, a + (b - a) * static_cast<double>(t) / span);
  }

  void Play(const std::string& tok) {
    if (tok.size() > 2 && tok[1] == '=') {
      const std::string value = tok.substr(2);
      switch (tok[0]) {
        case 'v': velocity = ParseNumber(value, line); return;
        case 'l': gate = ParseNumber(value, line); return;
        case 't': transpose = static_cast<int>(ParseNumber(value, line)); return;
        case 'x':
        case 'b': Control(tok[0], value); return;
        default: Fail(line, "unknown setting '" + tok + "'");
      }
    }
    const auto colon = tok.find(':');
    if (colon == std::string::npos) Fail(line, "token without duration '" + tok + "'");
    std::string durText = tok.substr(colon + 1);
    double vel = velocity;
    // The velocity is cut off before the duration is parsed: d4:1/2!110 leaves 1/2, which is 240
    // ticks.
    if (const auto bang = durText.find('!'); bang != std::string::npos) {
      vel = ParseNumber(durText.substr(bang + 1), line);
      durText = durText.substr(0, bang);
    }
    const std::int64_t dur = Ticks(ParseNumber(durText, line));
    if (dur <= 0) Fail(line, "duration must be positive in '" + tok + "'");
    const std::string keys = tok.substr(0, colon);
    if (keys != "r") Notes(keys, dur, vel);
    // Time moves on by the written duration, not the gated or jittered one, so timing offsets
    // never add up along a track.
    ts.track.endTick += dur;
  }

  // All keys of a chord share one shift, one velocity and one length. A note at tick 0 is not
  // shifted, since it could land before the start. With the default gate of 0.92 a beat sounds for
  // 442 of its 480 ticks.
  void Notes(const std::string& keys, std::int64_t dur, double vel) {
    const std::int64_t start = ts.track.endTick;
    const std::int64_t shift = ts.human > 0 && start > 0 ? std::llround(ts.jitter.Next() * ts.human) : 0;
    const double v = vel * (1.0 + 0.08 * (ts.human > 0 ? ts.jitter.Next() : 0.0));
    const std::int64_t on = start + shift;
    const std::int64_t off = on + std::max<std::int64_t>(1, std::llround(static_cast<double>(dur) * gate));
    // An eighth of a beat, 60 ticks, is allowed past the end so that small jitter on the last note
    // is not an error.
    if (off > std::llround(score.lengthBeats * kTicksPerBeat) + kTicksPerBeat / 8) {
      Fail(line, "note '" + keys + "' runs past the score's length");
    }
    std::stringstream parts(keys);
    std::string key;
    while (std::getline(parts, key, '+')) {
      const int k = ParseKey(key, line) + transpose;
      if (k < 0 || k > 127) Fail(line, "note out of range '" + key + "'");
      // Velocity is at least 1 because a note-on with velocity 0 counts as a note-off in MIDI.
      ts.track.events.push_back({on, 0x90, static_cast<std::uint8_t>(k), std::max<std::uint8_t>(1, Clamp7(v))});
      ts.track.events.push_back({off, 0x80, static_cast<std::uint8_t>(k), 0});
    }
  }

  TrackState& ts;
  const Score& score;
  int line = 0;
  // These start afresh with each Player, and ParseScore makes one per repeat, so v=, l= and t=
  // never leak from one pattern into the next.
  double velocity = 80;
  double gate = 0.92;
  int transpose = 0;
};

std::map<std::string, std::string> Options(std::istringstream& in, int line) {
  std::map<std::string, std::string> opts;
  std::string word;
  while (in >> word) {
    const auto eq = word.find('=');
    if (eq == std::string::npos) Fail(line, "expected key=value, got '" + word + "'");
    opts[word.substr(0, eq)] = word.substr(eq + 1);
  }
  return opts;
}

void AddTrack(std::vector<TrackState>& tracks, const std::string& name, std::istringstream& in, int line) {
  TrackState ts;
  ts.track.name = name;
  // Each track gets a channel of its own unless it names one; 10 (index 9) is the drum kit.
  int melodic = 0;
  for (const TrackState& t : tracks) melodic += t.track.channel != 9 ? 1 : 0;
  // Counts the non-drum tracks so far and steps over index 9: the ninth gets 8, the tenth gets 10.
  ts.track.channel = melodic < 9 ? melodic : melodic + 1;
  for (const auto& [key, value] : Options(in, line)) {
    const int v = static_cast<int>(ParseNumber(value, line));
    if (key == "program") ts.track.program = v;
    else if (key == "ch") ts.track.channel = v;
    else if (key == "vol") ts.track.volume = v;
    else if (key == "pan") ts.track.pan = v;
    else if (key == "rev") ts.track.reverb = v;
    else if (key == "cho") ts.track.chorus = v;
    else if (key == "human") ts.human = v;
    else if (key == "seed") ts.jitter = Jitter(static_cast<std::uint64_t>(v));
    else Fail(line, "unknown track option '" + key + "'");
  }
  if (ts.track.channel < 0 || ts.track.channel > 15) Fail(line, "channel out of range");
  // An automatic channel can also clash, when an earlier track named that number with ch=.
  for (const TrackState& t : tracks) {
    if (t.track.channel == ts.track.channel) Fail(line, "track '" + name + "' shares a channel with '" + t.track.name + "'");
  }
  tracks.push_back(std::move(ts));
}

// A '#' that starts a word opens a comment; inside a word it is a sharp.
std::string StripComment(const std::string& raw) {
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(raw[i - 1])))) return raw.substr(0, i);
  }
  return raw;
}

bool IsKeyword(const std::string& w) {
  return w == "tempo" || w == "length" || w == "loop" || w == "tail" || w == "track" || w == "pattern" ||
         w == "play";
}

}  // namespace

Score ParseScore(const std::string& text) {
  Score score;
  std::vector<TrackState> tracks;
  std::map<std::string, Pattern> patterns;
  // Points into the map, whose nodes stay put when other patterns are added. Any keyword line
  // closes it; blank and comment lines do not.
  Pattern* open = nullptr;
  std::istringstream lines(text);
  std::string raw;
  int line = 0;
  while (std::getline(lines, raw)) {
    ++line;
    raw = StripComment(raw);
    std::istringstream in(raw);
    std::string word;
    if (!(in >> word)) continue;
    if (!IsKeyword(word)) {
      if (open == nullptr) Fail(line, "'" + word + "' outside a pattern");
      do open->tokens.push_back({word, line});
      while (in >> word);
      continue;
    }
    open = nullptr;
    std::string arg;
    if (word == "tempo") {
      in >> arg;
      score.tempo = ParseNumber(arg, line);
    } else if (word == "length") {
      in >> arg;
      score.lengthBeats = ParseNumber(arg, line);
    } else if (word == "tail") {
      in >> arg;
      score.tailSeconds = ParseNumber(arg, line);
    } else if (word == "loop") {
      in >> arg;
      if (arg != "yes" && arg != "no") Fail(line, "loop is yes or no");
      score.looped = arg == "yes";
    } else if (word == "track") {
      if (!(in >> arg)) Fail(line, "track needs a name");
      AddTrack(tracks, arg, in, line);
    } else if (word == "pattern") {
      if (!(in >> arg)) Fail(line, "pattern needs a name");
      if (patterns.count(arg) != 0) Fail(line, "pattern '" + arg + "' defined twice");
      open = &patterns[arg];
    } else {  // play
      if (!(in >> arg)) Fail(line, "play needs a track");
      auto ts = std::find_if(tracks.begin(), tracks.end(), [&](const TrackState& t) { return t.track.name == arg; });
      if (ts == tracks.end()) Fail(line, "unknown track '" + arg + "'");
      // Notes checks every note against the length, so it has to be known before the first one is
      // placed.
      if (score.lengthBeats <= 0 || score.tempo <= 0) Fail(line, "tempo and length come before play");
      while (in >> arg) {
        const auto star = arg.find('*');
        const std::string name = arg.substr(0, star);
        const int count = star == std::string::npos ? 1 : static_cast<int>(ParseNumber(arg.substr(star + 1), line));
        const auto p = patterns.find(name);
        if (p == patterns.end()) Fail(line, "unknown pattern '" + name + "'");
        for (int i = 0; i < count; ++i) Player(*ts, score).Run(p->second.tokens);
      }
    }
  }
  if (score.lengthBeats <= 0) Fail(line, "the score has no length");
  for (TrackState& ts : tracks) score.tracks.push_back(std::move(ts.track));
  return score;
}

}  // namespace kage::score
