/*
 * Composes six pieces of music from small tables of scale degrees and beats. Each piece function
 * creates its own Mix with a fixed tempo and seed, places notes on it through PlayKoto, Melody or
 * Add, and ends with Render, which adds the reverb and levels the result. Four pieces loop; the
 * fail and success ones are cut to 4 seconds. Note seeds, loudness and onset shifts are drawn from
 * the one generator in Mix, so adding, removing or reordering a call also changes the notes after
 * it.
 */
#include <algorithm>
#include <array>
#include <cmath>

#include "clip.h"
#include "instruments.h"
#include "reverb.h"
#include "rng.h"

namespace kage::synth {

namespace {

// A five-note Japanese scale rooted on a MIDI note; degrees run on across octaves.
struct Scale {
  int root;
  // Semitones above the root, rising and below 12, so a higher degree is a higher note.
  std::array<int, 5> steps;

  float Note(int degree) const {
    // Rounds down for negative degrees too, where plain division would round towards zero and
    // leave a negative index. Degree -1 gives octave -1 and step 4: with root 57 in hirajoshi that
    // is 57 - 12 + 8 = 53.
    const int octave = degree >= 0 ? degree / 5 : -((4 - degree) / 5);
    return static_cast<float>(root + 12 * octave + steps[static_cast<std::size_t>(degree - 5 * octave)]);
  }
};

constexpr std::array<int, 5> kHirajoshi = {0, 2, 3, 7, 8};
constexpr std::array<int, 5> kInScale = {0, 1, 5, 7, 8};
constexpr std::array<int, 5> kYoScale = {0, 2, 5, 7, 9};

// Places notes on a beat grid and sends part of each to a shared room.
class Mix {
 public:
  Mix(double bpm, std::uint64_t seed) : bpm(bpm), rng(seed) {}

  // At 60 bpm a beat is one second, so the pieces in that tempo can be read in seconds.
  double Seconds(double beats) const { return beats * 60.0 / bpm; }
  std::uint64_t Seed() { return rng.Next(); }
  float Vary(float amount) { return 1.0f + amount * rng.Bipolar(); }

  // humanize shifts the onset by a few milliseconds, as a player would.
  void Add(const Buffer& b, double beat, float gain, float send, bool humanize = true) {
    // A note on beat 0 could be shifted to before the start, hence the floor at zero. Without
    // humanize no random number is drawn, so switching it also alters later notes.
    const double at = std::max(0.0, Seconds(beat) + (humanize ? 0.006 * rng.Bipolar() : 0.0));
    MixInto(dry, b, at, gain);
    // The send is scaled by gain as well, so changing a note's gain keeps its balance between dry
    // sound and room.
    MixInto(wet, b, at, gain * send);
  }

  // loopBeats > 0 folds the tail onto the start for a seamless loop;
  // otherwise the piece is cut to lengthSeconds with a fade.
  Buffer Render(float room, float damping, float wetGain, double loopBeats, double lengthSeconds) {
    Reverb reverb(room, damping);
    Buffer out = dry;
    // The reverb goes in before the fold or the cut, so its tail wraps round a loop or fades with
    // the piece.
    MixInto(out, reverb.Process(wet, 3.0), 0.0, wetGain);
    if (loopBeats > 0.0) {
      FoldLoop(out, Samples(Seconds(loopBeats)));
    } else {
      // Resizing comes before the fade, so that the fade falls on the samples that remain last.
      out.resize(Samples(lengthSeconds), 0.0f);
      FadeOut(out, 0.6);
    }
    // Gentle limiting keeps taiko peaks from dwarfing the rest before normalising.
    for (float& s : out) s = std::tanh(s * 0.9f);
    // Follows the tanh, which lowers the peaks: levels 2.0 and 0.5 become about 0.95 and 0.42, so
    // a 4 to 1 ratio shrinks to roughly 2.2 to 1.
    Normalize(out, 0.85f);
    return out;
  }

 private:
  double bpm;
  Rng rng;
  // Both start empty and grow only through the MixInto calls in Add.
  Buffer dry;
  Buffer wet;
};

struct Line {
  // A degree of the piece's scale, not a MIDI note; the two times count beats, the start from the
  // beginning of the piece.
  int degree;
  double beat;
  double beats;
};

void Melody(Mix& mix, const Scale& scale, const std::vector<Line>& lines, float gain, float send) {
  for (const Line& l : lines) {
    // Notes longer than a beat slide up from a full semitone below, shorter ones from half of
    // that.
    const float bend = l.beats > 1.0 ? -1.0f : -0.5f;
    const float vel = 0.8f * mix.Vary(0.08f);
    // Drawn in its own statement after vel: C++ leaves the order of arguments within a call open,
    // so drawing both there could give different notes on another compiler.
    const std::uint64_t seed = mix.Seed();
    // The extra 0.1 s lets the release run into the next note of the line.
    mix.Add(Flute(MidiToHz(scale.Note(l.degree)), mix.Seconds(l.beats) + 0.1, vel, bend, seed), l.beat, gain, send);
  }
}

void PlayKoto(Mix& mix, const Scale& scale, int degree, double beat, float velocity, double ring, float gain,
              float send) {
  // The variation can lift a strong note past full level, 0.95 * 1.08 = 1.026, so it is capped.
  // Note that `ring` is in seconds while `beat` is in beats.
  const float vel = std::min(1.0f, velocity * mix.Vary(0.08f));
  const std::uint64_t seed = mix.Seed();
  mix.Add(Koto(MidiToHz(scale.Note(degree)), ring, vel, seed), beat, gain, send);
}

Buffer MenuMusic() {
  // Calm: koto arpeggios under a shakuhachi-like line, in hirajoshi on A.
  const Scale scale{57, kHirajoshi};
  Mix mix(80.0, 1001);
  // One root per bar, in scale degrees. Adding the pattern to it shifts the figure within the
  // scale, so no note leaves it.
  const int roots[8] = {0, 0, -1, -1, -3, -3, -2, -2};
  const int patternA[8] = {0, 3, 5, 6, 7, 6, 5, 3};
  const int patternB[8] = {0, 3, 5, 7, 8, 7, 6, 5};
  // Eight bars of four beats make the 32 beats given to Render; the two must change together, or
  // the loop gets a gap or folds real notes onto its start.
  for (int bar = 0; bar < 8; ++bar) {
    const int* pattern = bar % 2 == 0 ? patternA : patternB;
    for (int i = 0; i < 8; ++i) {
      const float vel = i == 0 ? 0.75f : (i == 4 ? 0.6f : 0.45f);
      PlayKoto(mix, scale, roots[bar] + pattern[i], bar * 4 + i * 0.5, vel, 1.8, 0.5f, 0.35f);
    }
    if (bar % 2 == 0) {
      // Two bars plus a second, so each pad still fades while the next one swells. The last pad
      // runs past the loop's end and folds onto the first.
      const double len = mix.Seconds(8.0) + 1.0;
      for (int offset : {-5, -2}) {
        mix.Add(Pad(MidiToHz(scale.Note(roots[bar] + offset)), len, 0.6f, 1.2f, 1.2f, 0.3f), bar * 4.0, 0.18f,
                0.4f, false);
      }
      mix.Add(Taiko(68.0f, 0.5f, 0.35f, mix.Seed()), bar * 4.0, 0.35f, 0.3f, false);
    }
  }
  Melody(mix, scale,
         {{8, 0, 3}, {7, 3, 1}, {6, 4, 2}, {5, 6, 2}, {7, 8, 2}, {8, 10, 2}, {9, 12, 3}, {8, 15, 1},
          {8, 16, 2}, {7, 18, 1}, {6, 19, 1}, {5, 20, 4}, {6, 24, 2}, {7, 26, 1}, {6, 27, 1}, {5, 28, 3}},
         0.32f, 0.5f);
  return mix.Render(0.8f, 0.3f, 0.9f, 32.0, 0.0);
}

Buffer GamePlayMusic() {
  // Tense: taiko groove and a low koto ostinato in the in scale on D.
  const Scale scale{50, kInScale};
  Mix mix(120.0, 2002);
  const int roots[12] = {0, 0, 0, 0, 2, 2, 0, 0, -1, -1, -2, -2};
  const int ostinato[8] = {0, 0, 1, 0, -2, 0, -1, -2};
  // Sixteenths of a bar, each a quarter beat: step 6 falls on beat 1.5 counted from the bar's
  // start.
  const int lowSteps[6] = {0, 3, 6, 8, 12, 14};
  const float lowVel[6] = {1.0f, 0.6f, 0.8f, 0.9f, 0.8f, 0.7f};
  for (int bar = 0; bar < 12; ++bar) {
    const double start = bar * 4.0;
    const bool sparse = bar < 2;
    for (int i = 0; i < 8; ++i) {
      const float vel = (i == 0 || i == 3) ? 0.85f : 0.55f;
      PlayKoto(mix, scale, roots[bar] + ostinato[i], start + i * 0.5, vel, 0.7, 0.45f, 0.2f);
    }
    for (int k = 0; k < 6; ++k) {
      // The two opening bars keep only steps 0 and 8, the first and third beats.
      if (sparse && lowSteps[k] % 8 != 0) continue;
      mix.Add(Taiko(62.0f, 0.45f, lowVel[k], mix.Seed()), start + lowSteps[k] * 0.25, 0.8f, 0.25f);
    }
    if (!sparse) {
      for (int step : {2, 6, 10, 14}) mix.Add(Taiko(190.0f, 0.08f, 0.45f, mix.Seed()), start + step * 0.25, 0.4f, 0.2f);
      for (int step : {4, 12}) mix.Add(DrumRim(0.6f, mix.Seed()), start + step * 0.25, 0.35f, 0.2f);
    }
    if (bar == 11) {
      // A fill on the last beat, rising from 0.4 to 0.85, leads back into the loop's first bar.
      for (int step = 12; step < 16; ++step) {
        mix.Add(Taiko(150.0f, 0.12f, 0.4f + 0.15f * static_cast<float>(step - 12), mix.Seed()), start + step * 0.25,
                0.5f, 0.2f);
      }
    }
    if (bar % 2 == 0 && bar >= 2) {
      // A high koto motif answering the ostinato.
      const int motif[6] = {10, 11, 10, 7, 8, 7};
      // Six sixteenths from the middle of the bar, placed over every second bar from the third on.
      for (int i = 0; i < 6; ++i) {
        PlayKoto(mix, scale, roots[bar] + motif[i], start + 2.0 + i * 0.25, i == 0 ? 0.8f : 0.6f, 0.8, 0.3f, 0.35f);
      }
    }
  }
  Melody(mix, scale, {{8, 16, 3}, {9, 20, 4}, {7, 32, 3}, {6, 36, 4}, {5, 40, 6}}, 0.25f, 0.45f);
  // A dark drone across the whole loop, crossfaded over the seam by the fold.
  for (float note : {38.0f, 45.0f}) {
    // The loop lasts 24 s and the pad 26 s, so its 2 s release lies over its own 2 s attack after
    // the fold and the two ramps add up to one. The notes are fixed MIDI numbers and do not follow
    // the bar roots.
    mix.Add(Pad(MidiToHz(note), mix.Seconds(48.0) + 2.0, 0.6f, 2.0f, 2.0f, 0.2f), 0.0, 0.13f, 0.3f, false);
  }
  return mix.Render(0.6f, 0.4f, 0.7f, 48.0, 0.0);
}

Buffer LevelFailMusic() {
  // A falling hirajoshi line that settles low, with a sighing flute.
  const Scale scale{57, kHirajoshi};
  Mix mix(60.0, 3003);
  const int line[5] = {5, 4, 3, 2, 1};
  for (int i = 0; i < 5; ++i) {
    // The last of the five notes comes at 1.52 s, leaving a short breath before the chord at 1.95
    // s.
    PlayKoto(mix, scale, line[i], 0.38 * i, 0.7f - 0.06f * static_cast<float>(i), 2.0, 0.55f, 0.4f);
  }
  for (int degree : {-5, -2, 0}) PlayKoto(mix, scale, degree, 1.95, 0.75f, 2.4, 0.5f, 0.45f);
  mix.Add(Taiko(58.0f, 0.7f, 0.6f, mix.Seed()), 1.95, 0.6f, 0.4f, false);
  mix.Add(Flute(MidiToHz(scale.Note(7)), 1.0, 0.7f, -1.0f, mix.Seed()), 0.9, 0.3f, 0.5f, false);
  // Bends from a semitone above and so sinks into its note, where the flute before it rose from
  // below.
  mix.Add(Flute(MidiToHz(scale.Note(6)), 1.9, 0.7f, 1.0f, mix.Seed()), 1.9, 0.3f, 0.5f, false);
  for (int degree : {-5, -2}) {
    // Ends at 1.9 + 2.1 = 4.0 s, just where Render cuts the piece. The chord strings would ring on
    // to 4.35 s and are faded out instead.
    mix.Add(Pad(MidiToHz(scale.Note(degree)), 2.1, 0.6f, 0.6f, 0.8f, 0.2f), 1.9, 0.18f, 0.4f, false);
  }
  return mix.Render(0.75f, 0.35f, 0.9f, 0.0, 4.0);
}

Buffer LevelSuccessMusic() {
  // A quick rising yo-scale run into a full strum and a big drum.
  const Scale scale{62, kYoScale};
  Mix mix(60.0, 4004);
  for (int i = 0; i < 8; ++i) PlayKoto(mix, scale, i, 0.095 * i, 0.6f + 0.04f * static_cast<float>(i), 1.0, 0.5f, 0.3f);
  for (double at : {0.0, 0.38, 0.57, 0.76}) mix.Add(Taiko(180.0f, 0.1f, 0.5f, mix.Seed()), at, 0.45f, 0.2f, false);
  const int chord[5] = {-5, -2, 0, 3, 5};
  for (double hit : {0.85, 1.35}) {
    // Strings follow 15 ms apart, so the five-note strum spreads over 60 ms. The test on `hit`
    // makes the first strum the louder one.
    for (int i = 0; i < 5; ++i) PlayKoto(mix, scale, chord[i], hit + 0.015 * i, hit < 1.0 ? 0.95f : 0.8f, 2.6, 0.45f, 0.35f);
    mix.Add(Taiko(60.0f, 0.6f, hit < 1.0 ? 1.0f : 0.8f, mix.Seed()), hit, 0.8f, 0.35f, false);
  }
  mix.Add(DrumRim(0.8f, mix.Seed()), 0.8, 0.3f, 0.3f, false);
  mix.Add(Flute(MidiToHz(scale.Note(8)), 2.4, 0.85f, -2.0f, mix.Seed()), 0.85, 0.35f, 0.5f, false);
  for (int degree : {-5, -2, 0}) {
    mix.Add(Pad(MidiToHz(scale.Note(degree)), 3.1, 0.6f, 0.3f, 1.2f, 0.5f), 0.85, 0.14f, 0.4f, false);
  }
  return mix.Render(0.75f, 0.3f, 0.8f, 0.0, 4.0);
}

Buffer DialogSwitchMusic() {
  // Soft: a few koto notes over a warm pad, in the yo scale on G.
  const Scale scale{55, kYoScale};
  Mix mix(60.0, 5005);
  const int roots[4] = {0, -1, -3, -2};
  const double beats[5] = {0.0, 1.0, 1.5, 2.0, 3.0};
  const int offsets[5] = {0, 2, 4, 5, 4};
  for (int bar = 0; bar < 4; ++bar) {
    for (int i = 0; i < 5; ++i) {
      PlayKoto(mix, scale, roots[bar] + offsets[i], bar * 4.0 + beats[i], i == 0 ? 0.55f : 0.4f, 2.2, 0.45f, 0.45f);
    }
    for (int offset : {-5, 0, 2, 4}) {
      // At 5.2 s per 4 s bar, neighbouring pads overlap by 1.2 s, exactly their release and
      // attack, so the chords crossfade. The last one does the same with the first bar through the
      // fold.
      mix.Add(Pad(MidiToHz(scale.Note(roots[bar] + offset)), 5.2, 0.5f, 1.2f, 1.2f, 0.25f), bar * 4.0, 0.09f,
              0.5f, false);
    }
  }
  Melody(mix, scale, {{8, 4, 2}, {9, 6, 1}, {8, 7, 1}, {7, 8, 3}, {6, 11, 1}, {5, 12, 3.5}}, 0.2f, 0.6f);
  return mix.Render(0.85f, 0.3f, 1.0f, 16.0, 0.0);
}

Buffer CutSceneMusic() {
  // Dramatic: odaiko, a low drone with shifting chords and a held flute line, in the in scale on A.
  const Scale scale{57, kInScale};
  Mix mix(90.0, 6006);
  const int chordRoots[8] = {0, 0, 1, 1, -2, -2, -3, -3};
  for (int bar = 0; bar < 8; ++bar) {
    const double start = bar * 4.0;
    mix.Add(Taiko(52.0f, 0.8f, 1.0f, mix.Seed()), start, 0.9f, 0.35f);
    mix.Add(Taiko(55.0f, 0.6f, 0.6f, mix.Seed()), start + 2.0, 0.8f, 0.35f);
    mix.Add(Taiko(55.0f, 0.5f, 0.45f, mix.Seed()), start + 2.5, 0.7f, 0.35f);
    for (double rim : {1.5, 3.5}) mix.Add(DrumRim(0.5f, mix.Seed()), start + rim, 0.25f, 0.3f);
    // The fourth and eighth bars end in a roll of eight sixteenths growing from 0.35 to 0.91, into
    // the next half or the loop's start.
    if (bar % 4 == 3) {
      for (int step = 8; step < 16; ++step) {
        const float vel = 0.35f + 0.08f * static_cast<float>(step - 8);
        mix.Add(Taiko(92.0f, 0.25f, vel, mix.Seed()), start + step * 0.25, 0.6f, 0.3f);
      }
    }
    // Struck low strings on the downbeat, answered on the "and" of three.
    for (int offset : {-5, 0}) PlayKoto(mix, scale, chordRoots[bar] + offset, start, 0.95f, 2.5, 0.4f, 0.4f);
    PlayKoto(mix, scale, chordRoots[bar] + 2, start + 2.5, 0.6f, 1.5, 0.35f, 0.4f);
    if (bar % 2 == 0) {
      for (int offset : {0, 3}) {
        // Two bars last 5.33 s here; the added 0.8 s covers the change of chord.
        mix.Add(Pad(MidiToHz(scale.Note(chordRoots[bar] + offset)), mix.Seconds(8.0) + 0.8, 0.6f, 1.0f, 1.0f, 0.45f),
                start, 0.14f, 0.4f, false);
      }
    }
  }
  for (float note : {33.0f, 40.0f}) {
    mix.Add(Pad(MidiToHz(note), mix.Seconds(32.0) + 2.0, 0.7f, 2.0f, 2.0f, 0.35f), 0.0, 0.16f, 0.3f, false);
  }
  // The notes follow each other without a gap and fill all 32 beats, so a changed length needs the
  // later start beats moved as well.
  Melody(mix, scale,
         {{10, 0, 6}, {11, 6, 2}, {10, 8, 4}, {9, 12, 2}, {8, 14, 2}, {9, 16, 6}, {8, 22, 2}, {7, 24, 4}, {8, 28, 4}},
         0.3f, 0.55f);
  return mix.Render(0.85f, 0.3f, 0.9f, 32.0, 0.0);
}

}  // namespace

std::vector<Clip> Music() {
  // The entries hold the functions themselves, so building this list renders nothing.
  return {
      {"menu", MenuMusic},
      {"game_play", GamePlayMusic},
      {"level_fail", LevelFailMusic},
      {"level_success", LevelSuccessMusic},
      {"dialog_switch", DialogSwitchMusic},
      {"cut_scene", CutSceneMusic},
  };
}

}  // namespace kage::synth
