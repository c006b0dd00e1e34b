#pragma once
// What the video decoder and encoder share about FFmpeg: its error texts and
// keeping its own console output down. Include only from .cpp files.
#include <string>

namespace kage::ffmpeg {

// FFmpeg's text for an error code it returned.
std::string ErrorText(int code);
// FFmpeg prints to stderr on its own; our callers get the reason in error
// strings instead, so only its fatal messages stay. Safe to call often.
void Quiet();

}  // namespace kage::ffmpeg
