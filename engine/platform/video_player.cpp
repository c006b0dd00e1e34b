#include "engine/platform/video_player.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>

#include "engine/platform/ffmpeg_support.h"

namespace kage {

struct VideoPlayer::Impl : ffmpeg::Decoding {
  SwsContext* sws = nullptr;
  double timeBase = 0.0;
  int64_t startPts = 0;
  bool draining = false;  // the file is read to its end; the decoder is being flushed
  // swscale's fast converters leave the tail of each row unwritten unless the
  // rows it writes are aligned, so it converts into this and rows are copied out.
  uint8_t* rgb[4] = {nullptr, nullptr, nullptr, nullptr};
  int rgbStride[4] = {0, 0, 0, 0};
  int rgbWidth = 0, rgbHeight = 0;

  ~Impl() {
    av_freep(&rgb[0]);
    sws_freeContext(sws);
  }
};

VideoPlayer::VideoPlayer() = default;
VideoPlayer::~VideoPlayer() = default;

bool VideoPlayer::isOpen() const { return impl_ != nullptr; }

void VideoPlayer::Close() {
  impl_.reset();
  duration_ = frameRate_ = 0.0;
  width_ = height_ = 0;
  finished_ = false;
  error_.clear();
}

bool VideoPlayer::Open(const std::filesystem::path& path, std::string& error) {
  Close();
  ffmpeg::Quiet();
  const std::string name = path.string();
  auto fail = [&](const std::string& why) {
    error = name + ": " + why;
    impl_.reset();
    return false;
  };

  auto impl = std::make_unique<Impl>();
  if (std::string why; !impl->Open(name, AVMEDIA_TYPE_VIDEO, why)) return fail(why);
  if (impl->codec->width <= 0 || impl->codec->height <= 0) return fail("video has no picture size");
  AVStream* stream = impl->format->streams[impl->stream];

  impl->timeBase = av_q2d(stream->time_base);
  impl->startPts = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
  width_ = impl->codec->width;
  height_ = impl->codec->height;
  if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
    duration_ = static_cast<double>(stream->duration) * impl->timeBase;
  else if (impl->format->duration != AV_NOPTS_VALUE && impl->format->duration > 0)
    duration_ = static_cast<double>(impl->format->duration) / AV_TIME_BASE;
  const AVRational rate = av_guess_frame_rate(impl->format, stream, nullptr);
  frameRate_ = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0.0;

  impl_ = std::move(impl);
  return true;
}

bool VideoPlayer::NextFrame(VideoFrame& out) {
  if (!impl_ || finished_) return false;
  Impl& d = *impl_;
  for (;;) {
    if (Receive(out)) return true;
    if (finished_) return false;
    // The decoder wants input: the next packet of our stream, or at the end
    // of the file an empty packet, which makes it give up the frames it holds.
    int rc = 0;
    while ((rc = av_read_frame(d.format, d.packet)) >= 0 && d.packet->stream_index != d.stream)
      av_packet_unref(d.packet);
    if (rc < 0) {
      if (rc != AVERROR_EOF) error_ = ffmpeg::ErrorText(rc);
      d.draining = true;
      rc = avcodec_send_packet(d.codec, nullptr);
    } else {
      rc = avcodec_send_packet(d.codec, d.packet);
      av_packet_unref(d.packet);
      // A damaged packet costs a frame or two, not the rest of the video.
      if (rc == AVERROR_INVALIDDATA) continue;
    }
    if (rc < 0 && rc != AVERROR(EAGAIN) && rc != AVERROR_EOF) {
      error_ = ffmpeg::ErrorText(rc);
      finished_ = true;
      return false;
    }
  }
}

// One decoded frame if the decoder has one ready; sets finished_ when it never will again.
bool VideoPlayer::Receive(VideoFrame& out) {
  Impl& d = *impl_;
  const int rc = avcodec_receive_frame(d.codec, d.frame);
  if (rc == AVERROR(EAGAIN)) {
    // Draining never asks for more input; if it does the stream is broken.
    if (d.draining) finished_ = true;
    return false;
  }
  if (rc < 0) {
    if (rc != AVERROR_EOF) error_ = ffmpeg::ErrorText(rc);
    finished_ = true;
    return false;
  }
  Convert(out);
  av_frame_unref(d.frame);
  return true;
}

void VideoPlayer::Convert(VideoFrame& out) {
  Impl& d = *impl_;
  AVFrame* f = d.frame;
  d.sws = sws_getCachedContext(d.sws, f->width, f->height, static_cast<AVPixelFormat>(f->format), f->width, f->height,
                               AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (d.rgbWidth != f->width || d.rgbHeight != f->height) {
    av_freep(&d.rgb[0]);
    d.rgbWidth = d.rgbHeight = 0;
    if (av_image_alloc(d.rgb, d.rgbStride, f->width, f->height, AV_PIX_FMT_RGBA, 64) >= 0) {
      d.rgbWidth = f->width;
      d.rgbHeight = f->height;
    }
  }
  const int64_t pts = f->best_effort_timestamp != AV_NOPTS_VALUE ? f->best_effort_timestamp : f->pts;
  out.pts = pts != AV_NOPTS_VALUE ? static_cast<double>(pts - d.startPts) * d.timeBase : 0.0;
  out.width = f->width;
  out.height = f->height;
  const size_t row = static_cast<size_t>(f->width) * 4;
  out.rgba.resize(row * static_cast<size_t>(f->height));
  if (!d.sws || !d.rgb[0]) {
    std::fill(out.rgba.begin(), out.rgba.end(), uint8_t{0});
    return;
  }
  sws_scale(d.sws, f->data, f->linesize, 0, f->height, d.rgb, d.rgbStride);
  for (int y = 0; y < f->height; ++y)
    std::memcpy(out.rgba.data() + row * static_cast<size_t>(y), d.rgb[0] + static_cast<ptrdiff_t>(y) * d.rgbStride[0],
                row);
}

}  // namespace kage
