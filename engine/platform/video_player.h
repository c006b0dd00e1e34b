#pragma once
// Decodes the video stream of a file, frame by frame, into RGBA pixels
// (FFmpeg: demux, decode, convert). Pictures only: VideoSoundTrack decodes
// the file's sound, and VideoPlayback plays both, full screen on top of the
// game, starting them together.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kage {

struct VideoFrame {
  std::vector<uint8_t> rgba;  // width * height * 4 bytes, rows top-down
  int width = 0;
  int height = 0;
  double pts = 0.0;  // presentation time in seconds from the start of the stream
};

class VideoPlayer {
 public:
  VideoPlayer();
  ~VideoPlayer();
  VideoPlayer(const VideoPlayer&) = delete;
  VideoPlayer& operator=(const VideoPlayer&) = delete;

  // False, with the reason in error, when the file is missing, is no video
  // or its codec is unknown. Closes whatever was open before.
  bool Open(const std::filesystem::path& path, std::string& error);
  // The next frame in presentation order; false at the end of the stream
  // (after the decoder has given up its buffered frames) or on a broken
  // packet that ends decoding. Reuses out's pixel buffer.
  bool NextFrame(VideoFrame& out);
  void Close();

  bool isOpen() const;
  // False after NextFrame has reported the end.
  bool finished() const { return finished_; }
  // Length in seconds as the container reports it (0 when unknown).
  double duration() const { return duration_; }
  // Nominal frames per second (0 when unknown).
  double frameRate() const { return frameRate_; }
  int width() const { return width_; }
  int height() const { return height_; }
  // Why decoding stopped early, if it did.
  const std::string& error() const { return error_; }

 private:
  struct Impl;
  bool Receive(VideoFrame& out);
  void Convert(VideoFrame& out);

  std::unique_ptr<Impl> impl_;
  double duration_ = 0.0;
  double frameRate_ = 0.0;
  int width_ = 0;
  int height_ = 0;
  bool finished_ = false;
  std::string error_;
};

}  // namespace kage
