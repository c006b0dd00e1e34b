#include "engine/platform/video_sound_track.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/platform/ffmpeg_support.h"

namespace kage {
namespace {

// The audio stream's decoder, its resampler and the samples so far.
struct Decoder : ffmpeg::Decoding {
  SwrContext* swr = nullptr;
  int channels = 0;  // of the clip: 1, or 2 for anything wider
  std::vector<int16_t> samples;

  ~Decoder() { swr_free(&swr); }

  // Made from the first frame, which tells the real format and layout.
  bool MakeResampler(std::string& why) {
    AVChannelLayout out;
    av_channel_layout_default(&out, channels);
    const int rc = swr_alloc_set_opts2(&swr, &out, AV_SAMPLE_FMT_S16, frame->sample_rate, &frame->ch_layout,
                                       static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&out);
    if (rc >= 0 && swr_init(swr) >= 0) return true;
    why = "cannot convert its samples";
    return false;
  }

  // in null flushes the resampler.
  bool Append(const uint8_t** in, int count, std::string& why) {
    const int room = swr_get_out_samples(swr, count);
    if (room <= 0) return room == 0;
    const size_t at = samples.size();
    samples.resize(at + static_cast<size_t>(room) * static_cast<size_t>(channels));
    auto* out = reinterpret_cast<uint8_t*>(samples.data() + at);
    const int got = swr_convert(swr, &out, room, in, count);
    if (got < 0) {
      why = ffmpeg::ErrorText(got);
      return false;
    }
    samples.resize(at + static_cast<size_t>(got) * static_cast<size_t>(channels));
    return true;
  }

  // Takes every frame the decoder has ready.
  bool Drain(std::string& why) {
    for (;;) {
      const int rc = avcodec_receive_frame(codec, frame);
      if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
      if (rc < 0) {
        why = ffmpeg::ErrorText(rc);
        return false;
      }
      const bool ok = (swr || MakeResampler(why)) &&
                      Append(const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples, why);
      av_frame_unref(frame);
      if (!ok) return false;
    }
  }

  bool Run(std::string& why) {
    int rc = 0;
    while ((rc = av_read_frame(format, packet)) >= 0) {
      if (packet->stream_index == stream) rc = avcodec_send_packet(codec, packet);
      av_packet_unref(packet);
      // Unlike a lost picture, lost sound would pull the rest out of step.
      if (rc < 0) {
        why = ffmpeg::ErrorText(rc);
        return false;
      }
      if (!Drain(why)) return false;
    }
    // The end of the file, or a read error where it was cut short: either way
    // the decoder gives up what it holds and the sound ends there.
    avcodec_send_packet(codec, nullptr);
    return Drain(why) && (!swr || Append(nullptr, 0, why));
  }
};

}  // namespace

std::shared_ptr<AudioClip> VideoSoundTrack::Decode(const std::filesystem::path& path, std::string& error) {
  ffmpeg::Quiet();
  error.clear();
  const std::string name = path.string();
  auto fail = [&](const std::string& why) {
    error = name + ": sound: " + why;
    return nullptr;
  };
  Decoder d;
  if (std::string why; !d.Open(name, AVMEDIA_TYPE_AUDIO, why))
    return d.stream == AVERROR_STREAM_NOT_FOUND ? nullptr : fail(why);  // no stream: a silent video
  const int rate = d.codec->sample_rate;
  if (rate <= 0 || d.codec->ch_layout.nb_channels <= 0) return fail("no sample rate or channels");
  d.channels = d.codec->ch_layout.nb_channels == 1 ? 1 : 2;

  if (std::string why; !d.Run(why)) return fail(why);
  if (d.samples.empty()) return fail("no samples");
  return AudioClip::FromSamples(path.stem().string(), std::move(d.samples), d.channels, rate);
}

}  // namespace kage
