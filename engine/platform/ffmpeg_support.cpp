/*
 * Opens MP4 files through FFmpeg and sets up a decoder for one stream. Decoding::Open gets the
 * container from OpenMp4, picks the best stream, then makes the codec context, packet and frame.
 * When a later step fails it frees nothing itself: what was made stays in the members until the
 * destructor releases it.
 */
#include "engine/platform/ffmpeg_support.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
}

#include <mutex>

namespace kage::ffmpeg {

std::string ErrorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

void Quiet() {
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_level(AV_LOG_FATAL); });
}

bool OpenMp4(const std::string& file, AVFormatContext*& format, std::string& why) {
  format = nullptr;
  // Only the container we ship, read as one plain file. FFmpeg would otherwise
  // go by the content: a playlist named .mp4 opens whatever files or addresses
  // it lists.
  const AVInputFormat* mov = av_find_input_format("mov");
  if (!mov) {
    why = "this FFmpeg cannot read MP4";
    return false;
  }
  AVDictionary* options = nullptr;
  av_dict_set(&options, "format_whitelist", "mov", 0);
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  av_dict_set(&options, "enable_drefs", "0", 0);  // no data kept in other files
  // The "file:" prefix makes FFmpeg take the rest as a path, so a name with a colon in it is not
  // read as a protocol.
  const int opened = avformat_open_input(&format, ("file:" + file).c_str(), mov, &options);
  av_dict_free(&options);
  // On failure avformat_open_input has already freed the context and set format to null.
  if (opened < 0) {
    why = ErrorText(opened);
    return false;
  }
  if (int rc = avformat_find_stream_info(format, nullptr); rc < 0) {
    why = ErrorText(rc);
    avformat_close_input(&format);
    return false;
  }
  return true;
}

// Each of these calls accepts a null member, so a half-finished Open is cleaned up too.
Decoding::~Decoding() {
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&codec);
  avformat_close_input(&format);
}

bool Decoding::Open(const std::string& file, int mediaType, std::string& why) {
  if (!OpenMp4(file, format, why)) return false;
  const AVCodec* decoder = nullptr;
  stream = av_find_best_stream(format, static_cast<AVMediaType>(mediaType), -1, -1, &decoder, 0);
  if (stream < 0 || !decoder) {
    const std::string kind = av_get_media_type_string(static_cast<AVMediaType>(mediaType));
    // Streams of this type without a usable decoder give a different negative code, hence the two
    // messages.
    why = stream == AVERROR_STREAM_NOT_FOUND ? "no " + kind + " stream" : "no decoder for its " + kind + " stream";
    return false;
  }
  codec = avcodec_alloc_context3(decoder);
  packet = av_packet_alloc();
  frame = av_frame_alloc();
  if (!codec || !packet || !frame) {
    why = "out of memory";
    return false;
  }
  if (int rc = avcodec_parameters_to_context(codec, format->streams[stream]->codecpar); rc < 0) {
    why = ErrorText(rc);
    return false;
  }
  if (int rc = avcodec_open2(codec, decoder, nullptr); rc < 0) {
    why = ErrorText(rc);
    return false;
  }
  return true;
}

}  // namespace kage::ffmpeg
