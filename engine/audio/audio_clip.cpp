/*
 * Turns WAV and Ogg Vorbis bytes into AudioClips. LoadFromFile reads the file and LoadFromMemory
 * picks the format from its first bytes. WAV is converted to 16-bit samples at once, whereas Ogg
 * is checked, measured and kept compressed until samples() is first called. Ogg pages must be
 * checked before the headers, and both before the decoder opens the stream, since each step relies
 * on the one before it. Failures return null with a message in error.
 */
#include "engine/audio/audio_clip.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <limits>

#include "engine/core/log.h"

// libstb.so carries the decoder; this include must only declare it.
#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace kage {

namespace {

constexpr size_t kMaxFileBytes = size_t{512} << 20;
// Counts samples over all channels, so a stereo clip gets half as many frames.
constexpr size_t kMaxSamples = size_t{256} << 20;  // about 50 minutes of 44.1 kHz stereo
constexpr int kMaxSampleRate = 384000;

// Assembles little-endian values byte by byte, independent of the host's byte order and alignment:
// bytes 0x44 0xAC give 0xAC44, which is 44100.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// Callers cast an unsigned 32-bit rate to int, so a value above INT_MAX arrives negative and is
// refused here. The message has no format prefix; callers add it.
bool CheckLayout(int channels, int rate, std::string& error) {
  if (channels != 1 && channels != 2) {
    error = "unsupported channel count " + std::to_string(channels) + " (mono or stereo only)";
    return false;
  }
  if (rate <= 0 || rate > kMaxSampleRate) {
    error = "unsupported sample rate " + std::to_string(rate);
    return false;
  }
  return true;
}

// RIFF/WAVE: a "fmt " chunk (PCM or extensible PCM, 8 or 16 bits) and a "data" chunk.
std::shared_ptr<AudioClip> DecodeWav(const uint8_t* d, size_t size, std::string name, std::string& error) {
  // The comma expression sets error and then yields the null result. This form is used throughout
  // the file.
  if (size < 12) return error = "WAV: truncated RIFF header", nullptr;
  size_t pos = 12;
  bool haveFmt = false;
  int channels = 0, rate = 0, bits = 0;
  size_t blockAlign = 0;
  while (true) {
    // pos never exceeds size, so the subtraction cannot wrap. The skip check at the end of the
    // loop maintains this.
    if (size - pos < 8) {
      error = haveFmt ? "WAV: no data chunk" : "WAV: no fmt chunk";
      return nullptr;
    }
    const uint8_t* id = d + pos;
    const size_t len = U32(d + pos + 4);
    pos += 8;
    const size_t avail = size - pos;
    if (std::memcmp(id, "fmt ", 4) == 0) {
      // len is what the chunk claims and avail is what is really there; both must cover the fields
      // read below.
      if (len < 16 || avail < 16) return error = "WAV: truncated fmt chunk", nullptr;
      const uint16_t tag = U16(d + pos);
      channels = U16(d + pos + 2);
      rate = static_cast<int>(U32(d + pos + 4));
      blockAlign = U16(d + pos + 12);
      bits = U16(d + pos + 14);
      bool pcm = tag == 1;
      if (tag == 0xFFFE) {  // extensible: the sub-format GUID starts with the real tag
        if (len < 40 || avail < 40) return error = "WAV: truncated extensible fmt chunk", nullptr;
        pcm = U16(d + pos + 24) == 1;
      }
      if (!pcm) return error = "WAV: unsupported encoding (format tag " + std::to_string(tag) + "), PCM only", nullptr;
      if (bits != 8 && bits != 16)
        return error = "WAV: unsupported bit depth " + std::to_string(bits) + " (8 or 16 only)", nullptr;
      if (!CheckLayout(channels, rate, error)) return error = "WAV: " + error, nullptr;
      // For 16-bit stereo this is 2 * 16 / 8 = 4. The check also rules out zero, which the data
      // chunk divides by.
      if (blockAlign != static_cast<size_t>(channels * bits / 8))
        return error = "WAV: inconsistent block size", nullptr;
      haveFmt = true;
    } else if (std::memcmp(id, "data", 4) == 0) {
      if (!haveFmt) return error = "WAV: data chunk before fmt chunk", nullptr;
      if (len > avail) return error = "WAV: truncated data chunk", nullptr;
      // A partial frame at the end is dropped: 10 bytes in blocks of 4 give 2 frames.
      const size_t frames = len / blockAlign;
      if (frames == 0) return error = "WAV: no audio data", nullptr;
      const uint8_t* p = d + pos;
      std::vector<int16_t> out(frames * static_cast<size_t>(channels));
      if (bits == 8) {
        // 8-bit WAV is unsigned with silence at 128, so 0 becomes -32768, 128 becomes 0 and 255
        // becomes 32512.
        for (size_t k = 0; k < out.size(); ++k) out[k] = static_cast<int16_t>((p[k] - 128) * 256);
      } else {
        for (size_t k = 0; k < out.size(); ++k) out[k] = static_cast<int16_t>(U16(p + 2 * k));
      }
      return AudioClip::FromSamples(std::move(name), std::move(out), channels, rate);
    }
    // Other chunks (LIST, fact, cue) are skipped; chunks are padded to even sizes.
    const size_t skip = len + (len & 1);
    if (skip > avail) {
      error = haveFmt ? "WAV: no data chunk" : "WAV: truncated chunk";
      return nullptr;
    }
    pos += skip;
  }
}

// The checksum used by Ogg pages: most significant bit first, starting from zero, with no final
// inversion. The table is built on the first call, and static initialisation makes that work
// across threads.
uint32_t OggCrc(const uint8_t* p, size_t n) {
  static const auto table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t r = i << 24;
      for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
      t[i] = r;
    }
    return t;
  }();
  uint32_t crc = 0;
  for (size_t k = 0; k < n; ++k) crc = (crc << 8) ^ table[((crc >> 24) ^ p[k]) & 0xFF];
  return crc;
}

// stb_vorbis trusts its input; a damaged or cut file can make it read or free
// wild pointers. Every page is checked (structure and checksum) before it sees any.
bool CheckOggPages(const uint8_t* d, size_t size, std::string& error) {
  // A scratch copy, because the checksum field has to be zeroed and the input is const.
  std::vector<uint8_t> page;
  size_t pos = 0;
  while (pos < size) {
    const size_t avail = size - pos;
    // 27 bytes is the fixed part of a page header; byte 4 is the version, which must be 0.
    if (avail < 27 || std::memcmp(d + pos, "OggS", 4) != 0 || d[pos + 4] != 0) {
      error = "Ogg: damaged or truncated page at byte " + std::to_string(pos);
      return false;
    }
    const size_t segments = d[pos + 26];
    // The segment table must lie within the data before its lengths are summed below.
    if (avail < 27 + segments) return error = "Ogg: truncated page at byte " + std::to_string(pos), false;
    size_t body = 0;
    for (size_t k = 0; k < segments; ++k) body += d[pos + 27 + k];
    const size_t total = 27 + segments + body;
    if (avail < total) return error = "Ogg: truncated page at byte " + std::to_string(pos), false;
    page.assign(d + pos, d + pos + total);
    // A page's checksum is computed with its own four bytes set to zero.
    std::memset(page.data() + 22, 0, 4);
    if (OggCrc(page.data(), page.size()) != U32(d + pos + 22))
      return error = "Ogg: checksum mismatch in page at byte " + std::to_string(pos), false;
    pos += total;
  }
  return true;
}

// The first two packets of the stream, reassembled from page segments.
bool FirstPackets(const uint8_t* d, size_t size, std::vector<std::vector<uint8_t>>& packets) {
  // Lives outside the page loop because a packet may continue on the next page.
  std::vector<uint8_t> current;
  size_t pos = 0;
  while (pos < size && packets.size() < 2) {  // pages were checked already
    const size_t segments = d[pos + 26];
    size_t body = pos + 27 + segments;
    for (size_t k = 0; k < segments; ++k) {
      const size_t len = d[pos + 27 + k];
      if (packets.size() < 2) {
        current.insert(current.end(), d + body, d + body + len);
        // A segment shorter than 255 ends the packet. 600 bytes are stored as 255, 255, 90, and
        // exactly 510 bytes as 255, 255, 0.
        if (len < 255) {
          packets.push_back(std::move(current));
          current.clear();
        }
      }
      body += len;
    }
    pos = body;
  }
  return packets.size() == 2;
}

// stb_vorbis reads the comment lengths without bounds; check them (and the
// identification header) here.
bool CheckVorbisHeaders(const uint8_t* d, size_t size, std::string& error) {
  std::vector<std::vector<uint8_t>> p;
  if (!FirstPackets(d, size, p)) return error = "Ogg: missing Vorbis headers", false;
  const auto& id = p[0];
  // The size test comes first because bytes up to index 29 are read below.
  if (id.size() < 30 || id[0] != 1 || std::memcmp(id.data() + 1, "vorbis", 6) != 0 || U32(id.data() + 7) != 0)
    return error = "Ogg: not a Vorbis stream", false;
  if (!CheckLayout(id[11], static_cast<int>(U32(id.data() + 12)), error)) return error = "Ogg: " + error, false;
  // The two block sizes are packed as powers of two: 0xB8 gives b0 = 8 and b1 = 11, meaning 256
  // and 2048 samples. The smaller must come first.
  const int b0 = id[28] & 15, b1 = id[28] >> 4;
  if (b0 < 6 || b1 > 13 || b0 > b1 || !(id[29] & 1)) return error = "Ogg: bad identification header", false;
  const auto& c = p[1];
  if (c.size() < 7 || c[0] != 3 || std::memcmp(c.data() + 1, "vorbis", 6) != 0)
    return error = "Ogg: bad comment header", false;
  size_t at = 7;
  // Advances at by n only if that many bytes remain, so at never passes the end. After take(4),
  // the four bytes just passed are at at - 4, which is where the lengths are read.
  auto take = [&](size_t n) { return c.size() - at >= n ? (at += n, true) : false; };
  if (!take(4) || !take(U32(c.data() + at - 4))) return error = "Ogg: bad comment header", false;
  if (!take(4)) return error = "Ogg: bad comment header", false;
  const uint32_t count = U32(c.data() + at - 4);
  // A huge count cannot loop for long: each entry uses up at least four bytes, so take soon fails.
  for (uint32_t k = 0; k < count; ++k)
    if (!take(4) || !take(U32(c.data() + at - 4))) return error = "Ogg: bad comment header", false;
  if (!take(1) || !(c[at - 1] & 1)) return error = "Ogg: bad comment header", false;
  return true;
}

// An open decoder over checked bytes, in a fixed arena instead of malloc: a
// bad header cannot ask for absurd sizes or free what it never got.
class VorbisReader {
 public:
  // The decoder reads from d while it is open, so the bytes must outlive this object.
  VorbisReader(const uint8_t* d, size_t size) {
    // Large codebooks get a second, bigger try.
    for (size_t bytes : {size_t{1} << 20, size_t{32} << 20}) {
      arena_.assign(bytes, 0);
      stb_vorbis_alloc alloc{arena_.data(), static_cast<int>(arena_.size())};
      v_ = stb_vorbis_open_memory(d, static_cast<int>(size), &err_, &alloc);
      // Only running out of arena memory leads to the 32 MiB attempt; other errors would just
      // repeat.
      if (v_ || err_ != VORBIS_outofmem) break;
    }
  }
  ~VorbisReader() {
    // This body runs before the members are destroyed, so the arena still exists while the decoder
    // closes.
    if (v_) stb_vorbis_close(v_);
  }
  // A copy would close the same decoder twice and point into another object's arena.
  VorbisReader(const VorbisReader&) = delete;
  VorbisReader& operator=(const VorbisReader&) = delete;

  stb_vorbis* get() const { return v_; }
  int error() const { return err_; }

 private:
  std::vector<char> arena_;
  stb_vorbis* v_ = nullptr;
  int err_ = 0;
};

// Checks the stream and reads its layout and length (from the last page) without decoding it.
std::shared_ptr<AudioClip> OpenOgg(const uint8_t* d, size_t size, std::string name, std::string& error) {
  // stb_vorbis takes the length as an int, so a larger size would not survive the cast.
  if (size > static_cast<size_t>(std::numeric_limits<int>::max())) return error = "Ogg: file too large", nullptr;
  if (!CheckOggPages(d, size, error) || !CheckVorbisHeaders(d, size, error)) return nullptr;
  VorbisReader reader(d, size);
  stb_vorbis* v = reader.get();
  if (!v)
    return error = "Ogg: not a readable Vorbis stream (stb_vorbis error " + std::to_string(reader.error()) + ")",
           nullptr;
  const stb_vorbis_info info = stb_vorbis_get_info(v);
  if (!CheckLayout(info.channels, static_cast<int>(info.sample_rate), error)) return error = "Ogg: " + error, nullptr;
  const unsigned length = stb_vorbis_stream_length_in_samples(v);
  if (length == 0 || length == 0xFFFFFFFFu) return error = "Ogg: no audio data", nullptr;
  // A corrupt stream must not grow without bound.
  const size_t frames = std::min<size_t>(length, kMaxSamples / static_cast<size_t>(info.channels));
  // Copies the compressed bytes, since d belongs to the caller and decoding happens later.
  return AudioClip::FromOgg(std::move(name), std::vector<uint8_t>(d, d + size), info.channels,
                            static_cast<int>(info.sample_rate), frames);
}

// Up to `frames` frames of a stream OpenOgg accepted; fewer if it breaks off.
std::vector<int16_t> DecodeOgg(const std::vector<uint8_t>& bytes, int channels, size_t frames) {
  std::vector<int16_t> out;
  VorbisReader reader(bytes.data(), bytes.size());
  if (!reader.get()) return out;
  // want and have count single samples, while the decoder returns frames: 4096 stereo frames add
  // 8192 to have.
  const size_t want = frames * static_cast<size_t>(channels);
  out.resize(want);
  size_t have = 0;
  while (have < want) {
    const int n = stb_vorbis_get_samples_short_interleaved(reader.get(), channels, out.data() + have,
                                                           static_cast<int>(std::min<size_t>(want - have, 1 << 20)));
    if (n <= 0) break;
    have += static_cast<size_t>(n) * static_cast<size_t>(channels);
  }
  // Trims the unfilled part, so a stream that breaks off ends early instead of in silence.
  out.resize(have);
  return out;
}

}  // namespace

// Ogg clips are decoded on the first call, and other threads calling meanwhile wait for it. Later
// calls leave samples_ alone, so the returned reference stays valid as long as the clip does.
const std::vector<int16_t>& AudioClip::samples() const {
  std::call_once(decoded_, [this] {
    // Clips made by FromSamples have no encoded data and already hold their samples.
    if (encoded_.empty()) return;
    samples_ = DecodeOgg(encoded_, channels, frames_);
    // The clock keeps the measured length: a stream that breaks off plays shorter, never longer.
    if (samples_.size() < frames_ * static_cast<size_t>(channels))
      Log::Warning("{}: the Ogg stream breaks off after {} of {} frames", name,
                   samples_.size() / static_cast<size_t>(channels), frames_);
    // clear() alone would keep the capacity; shrink_to_fit asks for the compressed bytes to be
    // given back.
    encoded_.clear();
    encoded_.shrink_to_fit();
  });
  return samples_;
}

float AudioClip::length() const {
  if (sampleRate <= 0) return 0.0f;
  // Divides in double, because a float cannot hold large frame counts exactly.
  return static_cast<float>(static_cast<double>(frames()) / sampleRate);
}

std::shared_ptr<AudioClip> AudioClip::LoadFromMemory(const uint8_t* data, size_t size, std::string name,
                                                     std::string& error) {
  // The size test protects the four-byte comparisons below.
  if (!data || size < 4) return error = "audio data too short", nullptr;
  if (std::memcmp(data, "RIFF", 4) == 0) {
    if (size < 12 || std::memcmp(data + 8, "WAVE", 4) != 0) return error = "RIFF file is not WAVE", nullptr;
    return DecodeWav(data, size, std::move(name), error);
  }
  if (std::memcmp(data, "OggS", 4) == 0) return OpenOgg(data, size, std::move(name), error);
  error = "unrecognised audio format (WAV or Ogg Vorbis expected)";
  return nullptr;
}

std::shared_ptr<AudioClip> AudioClip::LoadFromFile(const std::filesystem::path& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return error = "cannot open " + path.string(), nullptr;
  in.seekg(0, std::ios::end);
  const std::streamoff end = in.tellg();
  // tellg gives -1 on failure. The limit is checked before allocating, so an oversized file costs
  // no memory.
  if (end < 0 || static_cast<uint64_t>(end) > kMaxFileBytes) return error = "cannot read " + path.string(), nullptr;
  in.seekg(0);
  // An empty file gives an empty vector, which LoadFromMemory refuses as too short.
  std::vector<uint8_t> bytes(static_cast<size_t>(end));
  if (!in.read(reinterpret_cast<char*>(bytes.data()), end)) return error = "cannot read " + path.string(), nullptr;
  std::string err;
  auto clip = LoadFromMemory(bytes.data(), bytes.size(), path.stem().string(), err);
  // Gives, for example, "hit.wav: WAV: truncated data chunk", while the clip itself is named
  // "hit".
  if (!clip) error = path.filename().string() + ": " + err;
  return clip;
}

// Does not check the layout. A channel count of zero or less gives 0 frames, and a partial last
// frame is not counted: 5 stereo samples make 2 frames.
std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, std::vector<int16_t> samples, int channels,
                                                  int sampleRate) {
  auto c = std::make_shared<AudioClip>();
  c->name = std::move(name);
  c->channels = channels;
  c->sampleRate = sampleRate;
  c->samples_ = std::move(samples);
  c->frames_ = channels > 0 ? c->samples_.size() / static_cast<size_t>(channels) : 0;
  return c;
}

// Stores the stream undecoded; a non-empty encoded_ is what makes samples() decode it. frames is
// the length measured by the caller, and later decoding does not change it.
std::shared_ptr<AudioClip> AudioClip::FromOgg(std::string name, std::vector<uint8_t> stream, int channels,
                                              int sampleRate, size_t frames) {
  auto c = std::make_shared<AudioClip>();
  c->name = std::move(name);
  c->channels = channels;
  c->sampleRate = sampleRate;
  c->encoded_ = std::move(stream);
  c->frames_ = frames;
  return c;
}

}  // namespace kage
