#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/assets/assets.h"

namespace kage {

// PCM, 16-bit interleaved. Loaded from WAV (PCM 8/16-bit) or Ogg Vorbis,
// told apart by the file's first bytes rather than its extension. An Ogg clip
// is checked and measured when loaded but decoded only when its samples are
// first asked for (a first play on a real device), so the music costs
// nothing at boot and nothing at all on the null backend.
class AudioClip : public Asset {
 public:
  std::string name;  // file stem
  int channels = 1;
  int sampleRate = 44100;

  // Interleaved, channels per frame; decodes an Ogg clip on the first call.
  const std::vector<int16_t>& samples() const;
  // Frames (samples per channel), known without decoding.
  size_t frames() const { return frames_; }
  // Seconds.
  float length() const;

  static std::shared_ptr<AudioClip> LoadFromFile(const std::filesystem::path& path, std::string& error);
  // Decodes WAV or Ogg bytes; null with error on anything it cannot read.
  static std::shared_ptr<AudioClip> LoadFromMemory(const uint8_t* data, size_t size, std::string name,
                                                   std::string& error);
  static std::shared_ptr<AudioClip> FromSamples(std::string name, std::vector<int16_t> samples, int channels,
                                                int sampleRate);

  // A checked Ogg Vorbis stream of `frames` frames, decoded on first use.
  static std::shared_ptr<AudioClip> FromOgg(std::string name, std::vector<uint8_t> stream, int channels, int sampleRate,
                                            size_t frames);

 private:
  size_t frames_ = 0;
  mutable std::once_flag decoded_;
  mutable std::vector<int16_t> samples_;
  mutable std::vector<uint8_t> encoded_;  // the Ogg stream until it is decoded
};

}  // namespace kage
