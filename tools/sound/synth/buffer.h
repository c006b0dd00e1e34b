#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace kage::synth {

// Effects are mono at full CD rate, so blades and clicks keep their air.
inline constexpr int kRate = 44100;
inline constexpr double kPi = 3.14159265358979323846;

using Buffer = std::vector<float>;

std::size_t Samples(double seconds);

// Adds src into dst from the given time on, growing dst when needed.
void MixInto(Buffer& dst, const Buffer& src, double atSeconds, float gain = 1.0f);

// Scales so the loudest sample reaches peak (silence stays silence).
void Normalize(Buffer& buffer, float peak);

// Wraps everything past loopLength back onto the start, so ringing notes and
// reverb cross the seam and the loop plays without a gap or click.
void FoldLoop(Buffer& buffer, std::size_t loopLength);

// Linear fade over the last seconds of the buffer.
void FadeOut(Buffer& buffer, double seconds);

// 16-bit PCM, mono, kRate.
void WriteWav(const std::string& path, const Buffer& buffer);

}  // namespace kage::synth
