#pragma once
// Encodes pictures into a video file (FFmpeg: convert, encode, mux): H.264
// through libx264 when this libavcodec has it, else MPEG-4 part 2, in an MP4
// container. No sound. The offscreen demo records its run with it; VideoPlayer
// reads such files back.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kage {

struct VideoRecorderOptions {
  int width = 0;  // of the pictures given; the video rounds both down to even
  int height = 0;
  int framesPerSecond = 30;
  // An encoder by FFmpeg name ("libx264", "mpeg4"); empty: the best one available.
  std::string codec;
};

class VideoRecorder {
 public:
  VideoRecorder();
  ~VideoRecorder();  // closes the file as Close does
  VideoRecorder(const VideoRecorder&) = delete;
  VideoRecorder& operator=(const VideoRecorder&) = delete;

  // Creates (or replaces) the file. False, with the reason in error, when it
  // cannot be written, the size is too small or no encoder is available.
  bool Open(const std::filesystem::path& path, const VideoRecorderOptions& options, std::string& error);
  // Appends one picture of the opened size: top-down RGBA rows, each shown
  // for 1 / framesPerSecond.
  bool AddFrame(const std::vector<uint8_t>& rgba, std::string& error);
  // Gives up the frames the encoder holds and finishes the file. A recorder
  // never opened or already closed closes again as a success.
  bool Close(std::string& error);

  bool isOpen() const { return impl_ != nullptr; }
  // The encoder in use ("libx264" or "mpeg4").
  const std::string& codec() const { return codec_; }
  int64_t frames() const { return frames_; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  struct Impl;
  bool Drain(std::string& error);

  std::unique_ptr<Impl> impl_;
  std::string codec_;
  int64_t frames_ = 0;
  int width_ = 0;
  int height_ = 0;
  int sourceWidth_ = 0;
  int sourceHeight_ = 0;
};

}  // namespace kage
