#include "engine/audio/wav_file.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

namespace hp {

namespace {

constexpr Uint32 kMaxFileBytes = 64u << 20;  // a few minutes of CD audio; sound effects are far smaller

// Resamples and converts to float; more than two channels fold down to stereo. (SDL's audio stream
// drops the last few milliseconds when it resamples; the one-shot converter keeps them.)
bool convert(const SDL_AudioSpec& source, const Uint8* data, Uint32 bytes, AudioClip& out, std::string& error) {
  out.channels = source.channels == 1 ? 1 : 2;
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, source.format, source.channels, source.freq, AUDIO_F32SYS, Uint8(out.channels),
                        AudioClip::kSampleRate) < 0) {
    error = SDL_GetError();
    return false;
  }
  std::vector<Uint8> buffer(std::size_t(bytes) * std::size_t(std::max(cvt.len_mult, 1)));
  std::copy(data, data + bytes, buffer.begin());
  cvt.buf = buffer.data();
  cvt.len = int(bytes);
  if (SDL_ConvertAudio(&cvt) != 0) {
    error = SDL_GetError();
    return false;
  }
  const auto* first = reinterpret_cast<const float*>(buffer.data());
  out.samples.assign(first, first + std::size_t(cvt.len_cvt) / sizeof(float));
  return true;
}

}  // namespace

ClipPtr loadWavClip(const std::filesystem::path& file, std::string name, std::string& error) {
  SDL_AudioSpec source;
  Uint8* data = nullptr;
  Uint32 bytes = 0;
  if (!SDL_LoadWAV(file.string().c_str(), &source, &data, &bytes)) {
    error = SDL_GetError();
    return nullptr;
  }
  if (bytes > kMaxFileBytes) {
    SDL_FreeWAV(data);
    error = "more than 64 MiB of samples";
    return nullptr;
  }
  auto clip = std::make_shared<AudioClip>();
  clip->name = std::move(name);
  bool ok = convert(source, data, bytes, *clip, error);
  SDL_FreeWAV(data);
  if (!ok) return nullptr;
  if (clip->frames() == 0) {
    error = "the file holds no samples";
    return nullptr;
  }
  return clip;
}

}  // namespace hp
