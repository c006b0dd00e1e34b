/*
 * Assembles mono sounds and stores them as WAV files. Times in seconds pass through Samples, so
 * they all round the same way and a negative time becomes 0. MixInto may lengthen its target,
 * FoldLoop sets the length to the loop, and Normalize and FadeOut change levels only. WriteWav
 * clips whatever is beyond full scale, so levels have to be settled before it.
 */
#include "buffer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <stdexcept>

namespace kage::synth {

std::size_t Samples(double seconds) {
  return static_cast<std::size_t>(std::max(0.0, std::round(seconds * kRate)));
}

void MixInto(Buffer& dst, const Buffer& src, double atSeconds, float gain) {
  const std::size_t start = Samples(atSeconds);
  if (dst.size() < start + src.size()) dst.resize(start + src.size(), 0.0f);
  for (std::size_t i = 0; i < src.size(); ++i) dst[start + i] += src[i] * gain;
}

void Normalize(Buffer& buffer, float peak) {
  float loudest = 0.0f;
  for (float s : buffer) loudest = std::max(loudest, std::fabs(s));
  if (loudest <= 0.0f) return;
  const float scale = peak / loudest;
  for (float& s : buffer) s *= scale;
}

void FoldLoop(Buffer& buffer, std::size_t loopLength) {
  if (loopLength == 0) return;
  if (buffer.size() < loopLength) buffer.resize(loopLength, 0.0f);
  // With a loop of 4 and 10 samples, samples 4 to 7 land on 0 to 3, and 8 and 9 on 0 and 1.
  // Targets lie below loopLength, so no sum is folded twice.
  for (std::size_t i = loopLength; i < buffer.size(); ++i) buffer[i % loopLength] += buffer[i];
  buffer.resize(loopLength);
}

void FadeOut(Buffer& buffer, double seconds) {
  const std::size_t n = std::min(buffer.size(), Samples(seconds));
  if (n == 0) return;
  const std::size_t start = buffer.size() - n;
  for (std::size_t i = 0; i < n; ++i) {
    // Using i + 1 makes the last sample exactly zero: four samples get 0.75, 0.5, 0.25 and 0.
    buffer[start + i] *= 1.0f - static_cast<float>(i + 1) / static_cast<float>(n);
  }
}

namespace {

void PutU32(std::ofstream& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFFu));
}

void PutU16(std::ofstream& out, std::uint16_t v) {
  out.put(static_cast<char>(v & 0xFFu));
  out.put(static_cast<char>((v >> 8) & 0xFFu));
}

}  // namespace

void WriteWav(const std::string& path, const Buffer& buffer) {
  std::ofstream out(path, std::ios::binary);
  if (!out) throw std::runtime_error("cannot write " + path);
  const auto dataBytes = static_cast<std::uint32_t>(buffer.size() * 2);
  out.write("RIFF", 4);
  // The 36 covers the header after this field: 4 for WAVE, 24 for the fmt chunk and 8 for the head
  // of the data chunk.
  PutU32(out, 36 + dataBytes);
  out.write("WAVEfmt ", 8);
  PutU32(out, 16);
  PutU16(out, 1);  // PCM
  PutU16(out, 1);  // mono
  PutU32(out, kRate);
  PutU32(out, kRate * 2);
  PutU16(out, 2);
  PutU16(out, 16);
  out.write("data", 4);
  PutU32(out, dataBytes);
  for (float s : buffer) {
    const float clamped = std::clamp(s, -1.0f, 1.0f);
    PutU16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(clamped * 32767.0f))));
  }
  if (!out) throw std::runtime_error("failed writing " + path);
}

}  // namespace kage::synth
