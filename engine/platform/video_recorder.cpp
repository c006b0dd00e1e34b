/*
 * Turns RGBA pictures into an MP4 file, one encoder packet at a time. Open builds the FFmpeg
 * objects in a local Impl and hands it to impl_ once the file header is written, so a set impl_
 * means a file that can take pictures and a trailer. AddFrame converts a picture to YUV, stamps it
 * with its number and sends it to the encoder; Drain then moves finished packets to the muxer.
 * Close flushes the encoder through the same Drain and writes the trailer before everything is
 * freed.
 */
#include "engine/platform/video_recorder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <system_error>

#include "engine/platform/ffmpeg_support.h"

namespace kage {
namespace {

// Best first. libx264 gives the smaller file; FFmpeg's own MPEG-4 part 2
// encoder is in every build of libavcodec.
constexpr const char* kCodecs[] = {"libx264", "mpeg4"};

// Sets the rate control, so it has to run before avcodec_open2, which reads these settings.
void Tune(AVCodecContext& c, const std::string& name) {
  if (name == "libx264") {
    // Flat-shaded frames compress well; a fast preset keeps recording cheap beside the renderer.
    av_opt_set(c.priv_data, "preset", "veryfast", 0);
    av_opt_set(c.priv_data, "crf", "23", 0);
  } else {
    // The mpeg4 encoder gets a constant quantiser of 4 instead of a bit rate; global_quality
    // counts in lambda units, hence the factor.
    c.flags |= AV_CODEC_FLAG_QSCALE;
    c.global_quality = FF_QP2LAMBDA * 4;
  }
}

}  // namespace

struct VideoRecorder::Impl {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVStream* stream = nullptr;
  SwsContext* sws = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;

  // Also runs on a half-built Impl when Open fails, so members may still be null. The file handle
  // hangs off format and must be closed before format is freed.
  ~Impl() {
    sws_freeContext(sws);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    if (format && format->pb) avio_closep(&format->pb);
    avformat_free_context(format);
  }
};

VideoRecorder::VideoRecorder() = default;

VideoRecorder::~VideoRecorder() {
  std::string ignored;
  Close(ignored);
}

bool VideoRecorder::Open(const std::filesystem::path& path, const VideoRecorderOptions& options, std::string& error) {
  std::string ignored;
  Close(ignored);
  ffmpeg::Quiet();
  const std::string name = path.string();
  bool created = false;
  // Shared exit for failures. created stays false until avio_open succeeds, so an earlier failure
  // leaves a file already at path alone, while a later one removes the partial file.
  auto fail = [&](const std::string& why) {
    error = name + ": " + why;
    impl_.reset();
    std::error_code ec;
    if (created) std::filesystem::remove(path, ec);
    return false;
  };
  // 4:2:0 chroma needs an even size.
  const int width = options.width & ~1;
  // Clearing the lowest bit rounds down: 721 becomes 720, and 1 becomes 0, which the check below
  // refuses.
  const int height = options.height & ~1;
  if (width < 2 || height < 2 || options.framesPerSecond <= 0) return fail("no picture size or frame rate");

  auto impl = std::make_unique<Impl>();
  if (int rc = avformat_alloc_output_context2(&impl->format, nullptr, "mp4", name.c_str()); rc < 0)
    return fail(ffmpeg::ErrorText(rc));

  const AVCodec* encoder = nullptr;
  if (!options.codec.empty()) {
    encoder = avcodec_find_encoder_by_name(options.codec.c_str());
  } else {
    for (const char* candidate : kCodecs)
      if ((encoder = avcodec_find_encoder_by_name(candidate))) break;
  }
  if (!encoder) return fail("no video encoder (" + (options.codec.empty() ? "libx264, mpeg4" : options.codec) + ")");

  impl->stream = avformat_new_stream(impl->format, nullptr);
  impl->codec = avcodec_alloc_context3(encoder);
  impl->frame = av_frame_alloc();
  impl->packet = av_packet_alloc();
  if (!impl->stream || !impl->codec || !impl->frame || !impl->packet) return fail("out of memory");

  AVCodecContext& c = *impl->codec;
  c.width = width;
  c.height = height;
  c.time_base = AVRational{1, options.framesPerSecond};
  c.framerate = AVRational{options.framesPerSecond, 1};
  c.pix_fmt = AV_PIX_FMT_YUV420P;
  c.gop_size = options.framesPerSecond * 2;  // a key frame every two seconds, for seeking
  // What swscale's default conversion produces, so players read the colours back right.
  c.color_range = AVCOL_RANGE_MPEG;
  c.colorspace = AVCOL_SPC_SMPTE170M;
  c.thread_count = 4;
  // MP4 keeps the codec's headers once in the file header, not in the packets. The flag must be
  // set before the encoder opens, so that the parameters copied to the stream below include them.
  if (impl->format->oformat->flags & AVFMT_GLOBALHEADER) c.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  Tune(c, encoder->name);
  if (int rc = avcodec_open2(&c, encoder, nullptr); rc < 0) return fail(ffmpeg::ErrorText(rc));
  if (int rc = avcodec_parameters_from_context(impl->stream->codecpar, &c); rc < 0) return fail(ffmpeg::ErrorText(rc));
  // Only a request: avformat_write_header may choose a finer time base, which is why Drain
  // rescales every packet.
  impl->stream->time_base = c.time_base;

  impl->frame->format = c.pix_fmt;
  impl->frame->width = width;
  impl->frame->height = height;
  if (int rc = av_frame_get_buffer(impl->frame, 0); rc < 0) return fail(ffmpeg::ErrorText(rc));
  // Reads the given size and writes the even one, so an odd picture is scaled by a pixel, not
  // cropped.
  impl->sws = sws_getContext(options.width, options.height, AV_PIX_FMT_RGBA, width, height, AV_PIX_FMT_YUV420P,
                             SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!impl->sws) return fail("no picture conversion");

  if (int rc = avio_open(&impl->format->pb, name.c_str(), AVIO_FLAG_WRITE); rc < 0) return fail(ffmpeg::ErrorText(rc));
  created = true;
  if (int rc = avformat_write_header(impl->format, nullptr); rc < 0) return fail(ffmpeg::ErrorText(rc));

  impl_ = std::move(impl);
  codec_ = encoder->name;
  frames_ = 0;
  width_ = width;
  height_ = height;
  sourceWidth_ = options.width;
  sourceHeight_ = options.height;
  return true;
}

bool VideoRecorder::AddFrame(const std::vector<uint8_t>& rgba, std::string& error) {
  if (!impl_) {
    error = "video recorder: not open";
    return false;
  }
  const size_t row = static_cast<size_t>(sourceWidth_) * 4;
  // sws_scale reads sourceHeight_ full rows with no knowledge of the vector's length, so the size
  // must match exactly.
  if (rgba.size() != row * static_cast<size_t>(sourceHeight_)) {
    error = "video recorder: the picture is not " + std::to_string(sourceWidth_) + "x" + std::to_string(sourceHeight_);
    return false;
  }
  Impl& d = *impl_;
  // The encoder may still hold a reference to the previous picture's buffer; this gives the frame
  // its own buffer before it is overwritten.
  if (int rc = av_frame_make_writable(d.frame); rc < 0) {
    error = ffmpeg::ErrorText(rc);
    return false;
  }
  const uint8_t* source[4] = {rgba.data(), nullptr, nullptr, nullptr};
  const int sourceStride[4] = {static_cast<int>(row), 0, 0, 0};
  sws_scale(d.sws, source, sourceStride, 0, sourceHeight_, d.frame->data, d.frame->linesize);
  // The time base is one frame, so the picture's number is its time: at 30 frames per second,
  // number 45 shows at 1.5 s.
  d.frame->pts = frames_;
  if (int rc = avcodec_send_frame(d.codec, d.frame); rc < 0) {
    error = ffmpeg::ErrorText(rc);
    return false;
  }
  ++frames_;
  return Drain(error);
}

// Writes every packet the encoder has ready.
bool VideoRecorder::Drain(std::string& error) {
  Impl& d = *impl_;
  for (;;) {
    const int rc = avcodec_receive_packet(d.codec, d.packet);
    // EAGAIN means the encoder wants more pictures, EOF that a flush is complete. Emptying it
    // after each send leaves it ready to accept the next picture.
    if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
    if (rc < 0) {
      error = ffmpeg::ErrorText(rc);
      return false;
    }
    // Each picture lasts one frame; without a duration the muxer's edit list cuts the last one off.
    if (d.packet->duration <= 0) d.packet->duration = 1;
    // From frame counts to the muxer's units: if it chose 1/15360 at 30 frames per second, a pts
    // of 3 becomes 3 * 512 = 1536.
    av_packet_rescale_ts(d.packet, d.codec->time_base, d.stream->time_base);
    d.packet->stream_index = d.stream->index;
    // The muxer takes the packet's data and leaves it blank.
    if (int written = av_interleaved_write_frame(d.format, d.packet); written < 0) {
      error = ffmpeg::ErrorText(written);
      return false;
    }
  }
}

bool VideoRecorder::Close(std::string& error) {
  if (!impl_) return true;
  bool ok = true;
  // A null frame starts the flush: the encoder gives up the pictures it still holds, and Drain
  // runs until EOF.
  if (int rc = avcodec_send_frame(impl_->codec, nullptr); rc < 0) {
    error = ffmpeg::ErrorText(rc);
    ok = false;
  }
  ok = ok && Drain(error);
  // Written even when the flush failed, but the first error is the one reported.
  if (int rc = av_write_trailer(impl_->format); rc < 0 && ok) {
    error = ffmpeg::ErrorText(rc);
    ok = false;
  }
  impl_.reset();
  return ok;
}

}  // namespace kage
