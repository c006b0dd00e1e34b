#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/assets.h"

namespace kage {

// Decoded PCM, 16-bit interleaved. Loaded from WAV (PCM 8/16-bit) or Ogg
// Vorbis, told apart by the file's first bytes rather than its extension.
class AudioClip : public Asset {
 public:
  std::string name;  // file stem
  int channels = 1;
  int sampleRate = 44100;
  std::vector<int16_t> samples;  // interleaved, channels per frame

  // Frames (samples per channel).
  size_t frames() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
  // Seconds.
  float length() const;

  static std::shared_ptr<AudioClip> LoadFromFile(const std::filesystem::path& path, std::string& error);
  // Decodes WAV or Ogg bytes; null with error on anything it cannot read.
  static std::shared_ptr<AudioClip> LoadFromMemory(const uint8_t* data, size_t size, std::string name,
                                                   std::string& error);
  static std::shared_ptr<AudioClip> FromSamples(std::string name, std::vector<int16_t> samples, int channels,
                                                int sampleRate);
};

}  // namespace kage
