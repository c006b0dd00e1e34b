#pragma once
// Decodes the sound of a video file, whole, into a clip (FFmpeg: demux,
// decode, resample to 16-bit mono or stereo at the stream's own rate). Meant
// for short videos such as the splash: a minute of stereo is about 10 MB.
#include <filesystem>
#include <memory>
#include <string>

namespace kage {

class AudioClip;

class VideoSoundTrack {
 public:
  // The file's first audio stream as a clip named after the file's stem.
  // Null with error empty when the file has no audio stream; null with the
  // reason in error when it cannot be read or its sound cannot be decoded.
  // A file cut short gives the sound up to the cut.
  static std::shared_ptr<AudioClip> Decode(const std::filesystem::path& path, std::string& error);
};

}  // namespace kage
