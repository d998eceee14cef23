/*
 * Loads a WAV file into a clip of float samples at the engine's rate. The whole file is read into
 * memory, then its chunks are walked to find the format and the samples, and only after that walk
 * are they decoded and resampled. The chunks are views into the byte vector, so it must stay alive
 * and unchanged until decoding is done. A step that fails writes its reason to `error`, and no
 * clip is returned.
 */
#include "engine/audio/wav_file.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <span>
#include <vector>

namespace hp {

namespace {

constexpr std::uintmax_t kMaxFileBytes = 64u << 20;  // a few minutes of CD audio; sound effects are far smaller
constexpr int kPcm = 1, kFloat = 3, kExtensible = 0xFFFE;

using Bytes = std::span<const unsigned char>;

// Least significant byte first: 44 AC 00 00 (hex) gives 44100. The caller must have checked that
// all `n` bytes, at most 4, lie inside `b`.
std::uint32_t little(Bytes b, std::size_t at, int n) {
  std::uint32_t v = 0;
  for (int i = 0; i < n; ++i) v |= std::uint32_t(b[at + std::size_t(i)]) << (8 * i);
  return v;
}

struct Format {
  int code = 0, channels = 0, rate = 0, bits = 0;
  // sampleAt relies on this check: it picks the conversion by bit size and takes any size it does
  // not list for a 64-bit float, so a size added here needs a case there.
  bool supported() const {
    if (code == kPcm) return bits == 8 || bits == 16 || bits == 24 || bits == 32;
    return code == kFloat && (bits == 32 || bits == 64);
  }
};

// The "fmt " chunk; an extensible header carries the real format code in its sub-format.
bool readFormat(Bytes body, Format& f, std::string& error) {
  if (body.size() < 16) {
    error = "the format chunk is too short";
    return false;
  }
  f.code = int(little(body, 0, 2));
  f.channels = int(little(body, 2, 2));
  // A rate too large for int turns negative and is refused by the range check below.
  f.rate = int(little(body, 4, 4));
  f.bits = int(little(body, 14, 2));
  // A header too short to hold the sub-format keeps the extensible code, which supported()
  // refuses.
  if (f.code == kExtensible && body.size() >= 26) f.code = int(little(body, 24, 2));
  if (!f.supported()) {
    error = "unsupported sample format " + std::to_string(f.code) + " at " + std::to_string(f.bits) +
            " bits; save it as uncompressed PCM or float WAV";
    return false;
  }
  // At least one channel is required because decode divides by the count. The lower rate bound
  // limits how far resample can enlarge the data.
  if (f.channels < 1 || f.channels > 32 || f.rate < 1000 || f.rate > 768000) {
    error = "implausible header: " + std::to_string(f.channels) + " channels at " + std::to_string(f.rate) + " Hz";
    return false;
  }
  return true;
}

// Integers are divided by half their range, so 16-bit -32768 becomes -1 and 32767 just under 1.
// 8-bit samples are unsigned, with silence at 128.
float sampleAt(Bytes b, std::size_t at, const Format& f) {
  switch (f.bits) {
    case 8: return (float(b[at]) - 128) / 128;
    case 16: return float(std::int16_t(little(b, at, 2))) / 32768;
    // Shifting up puts the 24-bit sign in the top bit, and shifting back down copies it: FF FF FF
    // becomes -256, then -1.
    case 24: return float(std::int32_t(little(b, at, 3) << 8) >> 8) / 8388608;
    case 32:
      if (f.code == kFloat) {
        float v;
        // Copied rather than cast, as a sample may lie at any alignment in the file.
        std::memcpy(&v, &b[at], 4);
        return v;
      }
      return float(double(std::int32_t(little(b, at, 4))) / 2147483648.0);
    default: {
      double v;
      std::memcpy(&v, &b[at], 8);
      return float(v);
    }
  }
}

// Interleaved floats at the file's rate; more than two channels fold down to stereo (even ones left,
// odd ones right).
std::vector<float> decode(Bytes data, const Format& f, int outChannels) {
  // Rounds down, so an incomplete last frame is dropped: 10 bytes of 16-bit stereo make 2 frames.
  const std::size_t width = std::size_t(f.bits / 8), frames = data.size() / (width * std::size_t(f.channels));
  std::vector<float> out(frames * std::size_t(outChannels), 0.0f);
  // With six channels, three land on each side at a third each, so their sum stays within full
  // scale.
  const float share = f.channels > 2 ? 2.0f / float(f.channels) : 1.0f;
  for (std::size_t i = 0; i < frames; ++i)
    for (int c = 0; c < f.channels; ++c) {
      float v = sampleAt(data, (i * std::size_t(f.channels) + std::size_t(c)) * width, f);
      // clamp lets a NaN through, and interpolation would spread it to neighbouring frames, so
      // values that are not finite count as silence.
      out[i * std::size_t(outChannels) + std::size_t(c % outChannels)] += std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) * share : 0.0f;
    }
  return out;
}

// Linear interpolation to the engine's rate; the clip keeps its length in seconds.
std::vector<float> resample(const std::vector<float>& in, int channels, int rate) {
  // Empty input must leave here, since `inFrames - 1` below would wrap around.
  if (rate == AudioClip::kSampleRate || in.empty()) return in;
  const std::size_t ch = std::size_t(channels), inFrames = in.size() / ch;
  const auto outFrames = std::size_t(std::llround(double(inFrames) * AudioClip::kSampleRate / rate));
  // Input frames per output frame. From 22050 Hz to 44100 Hz it is 0.5, so output frame 3 reads at
  // 1.5, halfway between input frames 1 and 2.
  const double step = double(rate) / AudioClip::kSampleRate;
  std::vector<float> out(outFrames * ch);
  for (std::size_t i = 0; i < outFrames; ++i) {
    const double t = double(i) * step;
    // Past the last input frame both indices stay on it, which holds the final sample instead of
    // reading beyond the end.
    const std::size_t a = std::min(std::size_t(t), inFrames - 1), b = std::min(a + 1, inFrames - 1);
    const float mix = float(t - double(a));
    for (std::size_t c = 0; c < ch; ++c) out[i * ch + c] = in[a * ch + c] * (1 - mix) + in[b * ch + c] * mix;
  }
  return out;
}

bool readFile(const std::filesystem::path& file, std::vector<unsigned char>& bytes, std::string& error) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  if (ec) {
    error = ec.message();
    return false;
  }
  // Checked before reading, so an oversized file is never loaded.
  if (size > kMaxFileBytes) {
    error = "more than 64 MiB of samples";
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  bytes.assign(std::istreambuf_iterator<char>(in), {});
  if (!in.eof() && in.fail()) {
    error = "cannot read the file";
    return false;
  }
  return true;
}

}  // namespace

ClipPtr loadWavClip(const std::filesystem::path& file, std::string name, std::string& error) {
  std::vector<unsigned char> bytes;
  if (!readFile(file, bytes, error)) return nullptr;
  const Bytes all(bytes);
  if (all.size() < 12 || std::memcmp(&all[0], "RIFF", 4) != 0 || std::memcmp(&all[8], "WAVE", 4) != 0) {
    error = "not a WAV file (no RIFF/WAVE header)";
    return nullptr;
  }
  Format format;
  Bytes data;
  bool haveFormat = false, haveData = false;
  // Each pass advances by at least the 8 header bytes, so even zero-length chunks cannot stall the
  // walk.
  for (std::size_t at = 12; at + 8 <= all.size();) {
    const std::size_t length = little(all, at + 4, 4), body = at + 8;
    const Bytes chunk = all.subspan(body, std::min(length, all.size() - body));  // a cut-off chunk keeps what is there
    if (std::memcmp(&all[at], "fmt ", 4) == 0) {
      if (!readFormat(chunk, format, error)) return nullptr;
      haveFormat = true;
    } else if (std::memcmp(&all[at], "data", 4) == 0 && !haveData) {
      // The first data chunk wins. It may come before the format, as nothing is decoded until the
      // walk ends.
      data = chunk;
      haveData = true;
    }
    // Chunks are padded to an even length: one of 5 bytes takes up 6.
    at = body + chunk.size() + (length & 1);
  }
  if (!haveFormat || !haveData) {
    error = haveFormat ? "no data chunk" : "no format chunk";
    return nullptr;
  }
  auto clip = std::make_shared<AudioClip>();
  clip->name = std::move(name);
  clip->channels = format.channels == 1 ? 1 : 2;
  clip->samples = resample(decode(data, format, clip->channels), clip->channels, format.rate);
  // Also catches data shorter than one frame, and a single frame at 768000 Hz, which resampling
  // rounds to none.
  if (clip->frames() == 0) {
    error = "the file holds no samples";
    return nullptr;
  }
  return clip;
}

}  // namespace hp
