#pragma once
// What the video decoder and encoder share about FFmpeg: its error texts,
// keeping its own console output down, and opening the files we ship.
// Include only from .cpp files.
#include <string>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;

namespace kage::ffmpeg {

// FFmpeg's text for an error code it returned.
std::string ErrorText(int code);
// FFmpeg prints to stderr on its own; our callers get the reason in error
// strings instead, so only its fatal messages stay. Safe to call often.
void Quiet();
// Opens an MP4 file for reading and reads its stream info; on failure false,
// with FFmpeg's reason in why, and format left null.
bool OpenMp4(const std::string& file, AVFormatContext*& format, std::string& why);

// One stream of a file and its open decoder, freed together.
struct Decoding {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  int stream = -1;  // after Open: the stream's index, or FFmpeg's code for none

  Decoding() = default;
  ~Decoding();
  Decoding(const Decoding&) = delete;
  Decoding& operator=(const Decoding&) = delete;

  // Opens the MP4 file and the decoder of its best stream of this type (an
  // AVMediaType). False with the reason in why; stream then tells a file
  // without such a stream (AVERROR_STREAM_NOT_FOUND) from other failures.
  bool Open(const std::string& file, int mediaType, std::string& why);
};

}  // namespace kage::ffmpeg
