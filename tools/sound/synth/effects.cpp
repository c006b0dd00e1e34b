#include <algorithm>
#include <cmath>

#include "clip.h"
#include "instruments.h"
#include "reverb.h"
#include "rng.h"

namespace kage::synth {

namespace {

using Kind = Biquad::Kind;

Curve Const(float v) {
  return [v](float) { return v; };
}

Curve Decay(float gain, float tau) {
  return [gain, tau](float t) { return gain * ExpDecay(t, tau); };
}

// Exponential glide from a to b with time constant tau.
Curve Glide(float a, float b, float tau) {
  return [a, b, tau](float t) { return b + (a - b) * std::exp(-t / tau); };
}

// Air moved by a blade, a limb or a thrown object.
Buffer Whoosh(double seconds, float lowHz, float highHz, float peakAt, float gain, std::uint64_t seed) {
  const auto len = static_cast<float>(seconds);
  return FilteredNoise(
      seconds, Kind::BandPass,
      [=](float t) {
        const float x = std::clamp(t / len, 0.0f, 1.0f);
        const float bell = std::exp(-std::pow((x - peakAt / len) * 3.0f, 2.0f));
        return lowHz + (highHz - lowHz) * bell;
      },
      1.4f,
      [=](float t) {
        const float x = t / peakAt;
        const float rise = x < 1.0f ? x * x : std::exp(-(t - peakAt) / (0.35f * (len - peakAt)));
        return gain * rise;
      },
      seed);
}

// Metal struck on metal: inharmonic partials plus a bright transient.
Buffer Clang(const std::vector<Partial>& partials, double seconds, float transient, std::uint64_t seed) {
  Buffer out = Partials(partials, seconds);
  MixInto(out, FilteredNoise(0.05, Kind::HighPass, Const(3000.0f), 0.7f, Decay(transient, 0.006f), seed), 0.0);
  return out;
}

// The weight behind a blow: a falling low sine and a short muffled knock.
Buffer Body(float fromHz, float toHz, float gain, std::uint64_t seed) {
  Buffer b = SineSweep(0.3, Glide(fromHz, toHz, 0.025f), Decay(gain, 0.07f));
  MixInto(b, FilteredNoise(0.12, Kind::LowPass, Const(350.0f), 0.9f, Decay(gain * 1.2f, 0.02f), seed), 0.0);
  return b;
}

// Puts a dry sound in a small courtyard: the wet tail is mixed under it.
Buffer Room(Buffer dry, float wet, float size, double tail) {
  Reverb room(size, 0.35f);
  const Buffer reflections = room.Process(dry, tail);
  MixInto(dry, reflections, 0.0, wet);
  return dry;
}

Buffer Finish(Buffer b, float peak) {
  Normalize(b, peak);
  FadeOut(b, 0.01);
  return b;
}

Buffer ButtonClick() {
  Buffer b = SineSweep(0.08, Glide(1500.0f, 1050.0f, 0.01f), Decay(0.8f, 0.014f));
  MixInto(b, SineSweep(0.08, Const(2630.0f), Decay(0.25f, 0.008f)), 0.0);
  MixInto(b, FilteredNoise(0.02, Kind::BandPass, Const(3200.0f), 2.0f, Decay(1.5f, 0.003f), 11), 0.0);
  return Finish(b, 0.7f);
}

Buffer FootSteps() {
  // Four steps in one second; the hero's stick scales the playback rate.
  const double loop = 1.0;
  Buffer b(Samples(loop), 0.0f);
  const float gains[4] = {1.0f, 0.82f, 0.95f, 0.78f};
  const float tones[4] = {72.0f, 80.0f, 68.0f, 77.0f};
  for (int i = 0; i < 4; ++i) {
    const auto seed = static_cast<std::uint64_t>(100 + i);
    const double at = 0.25 * i + (i % 2 == 0 ? 0.0 : 0.012);
    const float g = gains[i];
    Buffer heel = FilteredNoise(0.12, Kind::LowPass, Const(450.0f + 40.0f * static_cast<float>(i)), 0.8f,
                                Decay(1.6f * g, 0.022f), seed);
    MixInto(heel, SineSweep(0.12, Glide(tones[i] * 1.6f, tones[i], 0.01f), Decay(0.5f * g, 0.03f)), 0.0);
    MixInto(b, heel, at);
    // Rolling onto the toe, with a little grit underfoot.
    MixInto(b, FilteredNoise(0.08, Kind::BandPass, Const(1400.0f + 150.0f * static_cast<float>(i)), 1.2f,
                             Decay(0.9f * g, 0.018f), seed + 10),
            at + 0.045);
    Rng grit(seed + 20);
    for (int k = 0; k < 6; ++k) {
      const double when = at + 0.03 + 0.07 * grit.Uniform();
      MixInto(b, FilteredNoise(0.01, Kind::HighPass, Const(3500.0f), 0.7f, Decay(0.35f * g * grit.Uniform(), 0.0015f),
                               seed + 30 + static_cast<std::uint64_t>(k)),
              when);
    }
  }
  FoldLoop(b, Samples(loop));
  Normalize(b, 0.85f);
  return b;
}

Buffer SwitchWeapon() {
  // Click of the guard, then the clack of the next weapon settling.
  Buffer b = Clang({{2900, 0.6f, 0.012f}, {4150, 0.4f, 0.01f}, {5600, 0.25f, 0.008f}}, 0.1, 0.6f, 21);
  Buffer clack = Clang({{1650, 0.6f, 0.02f}, {2480, 0.5f, 0.016f}, {3900, 0.3f, 0.01f}}, 0.12, 0.5f, 22);
  MixInto(clack, FilteredNoise(0.06, Kind::LowPass, Const(600.0f), 0.8f, Decay(0.8f, 0.012f), 23), 0.0);
  MixInto(b, clack, 0.09);
  MixInto(b, Whoosh(0.12, 900.0f, 2200.0f, 0.05f, 0.5f, 24), 0.015);
  return Finish(b, 0.8f);
}

Buffer WeaponSelection() {
  // Blade leaving the scabbard: the tsuba clicks, then a rising scrape and ring.
  Buffer b = Clang({{3300, 0.5f, 0.01f}, {4700, 0.3f, 0.008f}}, 0.05, 0.5f, 31);
  const float len = 0.42f;
  Buffer scrape = FilteredNoise(
      len, Kind::BandPass, [len](float t) { return 2200.0f + 4200.0f * (t / len); }, 6.0f,
      [len](float t) { return 1.6f * std::sin(static_cast<float>(kPi) * std::min(1.0f, t / len)); }, 32);
  MixInto(b, scrape, 0.03);
  MixInto(b, Partials({{3720, 0.35f, 0.35f}, {5230, 0.25f, 0.28f}, {6610, 0.15f, 0.2f}, {2610, 0.12f, 0.3f}}, 0.8), 0.4);
  return Finish(b, 0.85f);
}

Buffer Punch() {
  // Knuckles on cloth over a body: slap, thud, a short room.
  Buffer b = Body(160.0f, 52.0f, 1.1f, 40);
  MixInto(b, FilteredNoise(0.12, Kind::LowPass, Const(1400.0f), 0.8f, Decay(1.3f, 0.022f), 41), 0.0);
  MixInto(b, FilteredNoise(0.03, Kind::BandPass, Const(2400.0f), 1.0f, Decay(1.2f, 0.005f), 42), 0.0);
  MixInto(b, FilteredNoise(0.08, Kind::HighPass, Const(5000.0f), 0.7f, Decay(0.35f, 0.012f), 43), 0.002);
  for (float& s : b) s = std::tanh(1.8f * s);
  return Finish(Room(b, 0.25f, 0.35f, 0.25), 0.9f);
}

Buffer Kick() {
  Buffer b = Whoosh(0.14, 350.0f, 1400.0f, 0.1f, 0.6f, 51);
  Buffer hit = Body(130.0f, 40.0f, 1.3f, 50);
  MixInto(hit, FilteredNoise(0.15, Kind::LowPass, Const(900.0f), 0.8f, Decay(1.6f, 0.035f), 52), 0.0);
  MixInto(hit, FilteredNoise(0.04, Kind::BandPass, Const(1700.0f), 1.0f, Decay(0.8f, 0.007f), 53), 0.0);
  MixInto(hit, FilteredNoise(0.06, Kind::HighPass, Const(6000.0f), 0.7f, Decay(0.3f, 0.01f), 54), 0.0);
  for (float& s : hit) s = std::tanh(2.0f * s);
  MixInto(b, hit, 0.11);
  return Finish(Room(b, 0.25f, 0.4f, 0.3), 0.9f);
}

Buffer Jump() {
  // Push off the ground, then cloth rushing past.
  Buffer b = SineSweep(0.08, Glide(120.0f, 70.0f, 0.02f), Decay(0.6f, 0.025f));
  MixInto(b, FilteredNoise(0.06, Kind::LowPass, Const(500.0f), 0.8f, Decay(0.8f, 0.015f), 61), 0.0);
  MixInto(b, Whoosh(0.32, 300.0f, 1300.0f, 0.1f, 0.9f, 62), 0.02);
  return Finish(b, 0.75f);
}

Buffer Defend() {
  // A blade stopped dead by steel: low, heavy, long ring.
  Buffer b = Clang({{523, 0.5f, 0.5f},
                    {1187, 0.6f, 0.4f},
                    {1192, 0.3f, 0.4f},
                    {1655, 0.45f, 0.3f},
                    {2410, 0.35f, 0.22f},
                    {3320, 0.3f, 0.15f},
                    {4480, 0.2f, 0.1f}},
                   1.0, 1.0f, 71);
  MixInto(b, SineSweep(0.2, Glide(180.0f, 110.0f, 0.02f), Decay(0.7f, 0.04f)), 0.0);
  return Finish(Room(b, 0.3f, 0.5f, 0.6), 0.9f);
}

// A struck blade's modes: inharmonic, a close pair that beats, and a bright
// top reaching past 10 kHz; ring is the lowest mode's decay in seconds.
std::vector<Partial> BladeModes(float f0, float ring) {
  const float modes[][3] = {{1.0f, 0.5f, 1.0f},   {1.004f, 0.3f, 1.0f}, {1.41f, 0.45f, 0.78f},
                            {1.82f, 0.4f, 0.66f}, {2.58f, 0.3f, 0.45f}, {3.26f, 0.25f, 0.31f},
                            {3.9f, 0.15f, 0.22f}, {4.9f, 0.1f, 0.15f},  {6.36f, 0.06f, 0.11f}};
  std::vector<Partial> out;
  for (const auto& m : modes) out.push_back({f0 * m[0], m[1], ring * m[2]});
  return out;
}

Buffer SwordHit01() {
  // Swing, steel on steel with a long bright ring, and the weight of the blow.
  Buffer b = Whoosh(0.1, 900.0f, 4200.0f, 0.07f, 0.5f, 81);
  Buffer hit = Clang(BladeModes(1870.0f, 0.45f), 0.9, 1.2f, 82);
  MixInto(hit, Body(200.0f, 90.0f, 0.6f, 83), 0.0);
  MixInto(b, hit, 0.07);
  return Finish(Room(b, 0.3f, 0.45f, 0.4), 0.9f);
}

Buffer SwordHit02() {
  // Heavier blow; the blades slide along each other after the hit.
  Buffer b = Whoosh(0.12, 700.0f, 3200.0f, 0.08f, 0.5f, 91);
  Buffer hit = Clang(BladeModes(1020.0f, 0.5f), 1.0, 1.2f, 92);
  const float len = 0.28f;
  MixInto(hit,
          FilteredNoise(
              len, Kind::BandPass, [len](float t) { return 5200.0f - 2400.0f * (t / len); }, 8.0f,
              [len](float t) { return 1.4f * std::sin(static_cast<float>(kPi) * std::min(1.0f, t / len)); }, 93),
          0.03);
  MixInto(hit, Body(170.0f, 70.0f, 0.7f, 94), 0.0);
  MixInto(b, hit, 0.08);
  return Finish(Room(b, 0.3f, 0.45f, 0.4), 0.9f);
}

Buffer ClosedDoor() {
  // Latch, a wooden creak as it swings, and a soft bump at the end.
  Buffer b = Clang({{2450, 0.5f, 0.015f}, {3710, 0.35f, 0.012f}}, 0.06, 0.5f, 101);
  const double creakLen = 0.75;
  Buffer pulses(Samples(creakLen), 0.0f);
  Rng rng(102);
  double t = 0.0;
  while (t < creakLen) {
    const double x = t / creakLen;
    const double rate = 35.0 + 55.0 * std::sin(kPi * x) + 12.0 * rng.Bipolar();
    const std::size_t i = Samples(t);
    if (i < pulses.size()) pulses[i] = static_cast<float>(std::sin(kPi * x)) * (0.7f + 0.3f * rng.Uniform());
    t += 1.0 / rate;
  }
  Buffer creak(pulses.size(), 0.0f);
  const float modes[3][2] = {{640.0f, 1.0f}, {1380.0f, 0.7f}, {2290.0f, 0.45f}};
  for (const auto& m : modes) {
    Biquad bp(Kind::BandPass, m[0], 9.0f);
    for (std::size_t i = 0; i < creak.size(); ++i) creak[i] += m[1] * bp.Process(pulses[i]) * 6.0f;
  }
  MixInto(b, creak, 0.08);
  Buffer bump = SineSweep(0.3, Glide(130.0f, 90.0f, 0.03f), Decay(0.6f, 0.06f));
  MixInto(bump, FilteredNoise(0.15, Kind::LowPass, Const(700.0f), 0.8f, Decay(0.9f, 0.02f), 103), 0.0);
  MixInto(b, bump, 0.86);
  return Finish(Room(b, 0.3f, 0.5f, 0.5), 0.85f);
}

Buffer SurrikenThrow() {
  // A fast whoosh chopped by the star's spin, with the whirr of its points.
  Buffer b = Whoosh(0.42, 1300.0f, 5200.0f, 0.13f, 1.0f, 111);
  for (std::size_t i = 0; i < b.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    const float spin = 38.0f - 20.0f * t;
    b[i] *= 0.4f + 0.6f * std::fabs(std::sin(static_cast<float>(kPi) * spin * t));
  }
  Buffer whirr = SineSweep(0.4, Glide(3400.0f, 2600.0f, 0.25f), [](float t) {
    return 0.12f * std::sin(static_cast<float>(kPi) * std::min(1.0f, t / 0.4f)) *
           (0.5f + 0.5f * std::sin(2.0f * static_cast<float>(kPi) * 34.0f * t));
  });
  MixInto(b, whirr, 0.02);
  return Finish(b, 0.85f);
}

Buffer ArrowRelease() {
  // Bow string twang, the string slapping the guard, and the arrow whistling away.
  Buffer b = Pluck(98.0f, 0.55, 1.0f, 0.35f, 0.85f, 121);
  MixInto(b, Pluck(196.5f, 0.4, 0.4f, 0.2f, 0.9f, 122), 0.0);
  MixInto(b, SineSweep(0.1, Glide(320.0f, 120.0f, 0.015f), Decay(0.6f, 0.02f)), 0.0);
  MixInto(b, FilteredNoise(0.03, Kind::BandPass, Const(2200.0f), 1.5f, Decay(1.5f, 0.004f), 123), 0.0);
  MixInto(b, Whoosh(0.3, 2400.0f, 6000.0f, 0.06f, 0.4f, 124), 0.02);
  const float len = 0.45f;
  MixInto(b,
          SineSweep(
              len, Glide(2900.0f, 2250.0f, 0.2f),
              [len](float t) { return 0.1f * std::min(1.0f, t / 0.03f) * std::exp(-t / (0.35f * len)); }),
          0.03);
  return Finish(b, 0.9f);
}

Buffer ArrowHit() {
  // Tip biting in, then the shaft quivering.
  Buffer b = SineSweep(0.15, Glide(240.0f, 90.0f, 0.015f), Decay(0.9f, 0.04f));
  MixInto(b, FilteredNoise(0.08, Kind::LowPass, Const(900.0f), 0.8f, Decay(1.5f, 0.02f), 131), 0.0);
  MixInto(b, FilteredNoise(0.02, Kind::BandPass, Const(2600.0f), 1.5f, Decay(1.0f, 0.003f), 132), 0.0);
  Buffer quiver = Pluck(165.0f, 0.4, 0.5f, 0.28f, 0.6f, 133);
  for (std::size_t i = 0; i < quiver.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    quiver[i] *= 0.5f + 0.5f * std::cos(2.0f * static_cast<float>(kPi) * 24.0f * t);
  }
  MixInto(b, quiver, 0.01, 0.6f);
  return Finish(Room(b, 0.2f, 0.35f, 0.3), 0.9f);
}

Buffer ItemPick() {
  // Two rising bell tones from the pentatonic the music uses.
  auto bell = [](float f, float amp) {
    return Partials({{f, amp, 0.35f}, {f * 2.0f, amp * 0.35f, 0.2f}, {f * 3.01f, amp * 0.15f, 0.12f},
                     {f * 4.17f, amp * 0.08f, 0.08f}},
                    0.7);
  };
  Buffer b = bell(MidiToHz(88), 0.8f);  // E6
  MixInto(b, bell(MidiToHz(93), 1.0f), 0.09);  // A6
  MixInto(b, bell(MidiToHz(100), 0.35f), 0.18);  // E7 sparkle
  return Finish(Room(b, 0.35f, 0.6f, 0.6), 0.8f);
}

Buffer LetterTyping() {
  Buffer b = FilteredNoise(0.03, Kind::HighPass, Const(3000.0f), 0.8f, Decay(1.0f, 0.003f), 141);
  MixInto(b, SineSweep(0.03, Const(2350.0f), Decay(0.5f, 0.005f)), 0.0);
  return Finish(b, 0.5f);
}

}  // namespace

std::vector<Clip> Effects() {
  return {
      {"button_click", ButtonClick},
      {"foot_steps", FootSteps},
      {"switch_weapon", SwitchWeapon},
      {"weapon_selection", WeaponSelection},
      {"punch", Punch},
      {"kick", Kick},
      {"jump", Jump},
      {"defend", Defend},
      {"sword_hit_01", SwordHit01},
      {"sword_hit_02", SwordHit02},
      {"closed_door", ClosedDoor},
      {"surriken_throw", SurrikenThrow},
      {"arrow_release", ArrowRelease},
      {"arrow_hit", ArrowHit},
      {"item_pick", ItemPick},
      {"letter_typing", LetterTyping},
  };
}

}  // namespace kage::synth
