#include "engine/backends/sdl_audio_backend.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"

namespace hp {

namespace {

constexpr int kChannels = 2;
constexpr int kBufferFrames = 1024;  // about 23 ms: short enough for a footstep, long enough for a busy frame
bool gOpen = false;     // one per process: it owns SDL's audio subsystem
bool gAudioUp = false;  // SDL's audio subsystem, once by this file

std::int16_t toPcm(float s) { return std::int16_t(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767)); }

}  // namespace

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::open(std::string& error) {
  if (gOpen) {
    error = "the sound device is already open in this process";
    return nullptr;
  }
  if (!gAudioUp && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = SDL_GetError();
    return nullptr;
  }
  gAudioUp = true;
  SDL_AudioSpec want{};
  want.freq = AudioClip::kSampleRate;
  want.format = AUDIO_S16SYS;
  want.channels = kChannels;
  want.samples = kBufferFrames;
  want.callback = &SdlAudioBackend::callback;
  // The backend is made before the device starts asking; the device starts paused, so the callback
  // never sees it half made.
  std::unique_ptr<SdlAudioBackend> b(new SdlAudioBackend(0, kBufferFrames));
  want.userdata = b.get();
  // No allowed changes: SDL converts to whatever the device is, so our PCM is always 16-bit stereo
  // at 44100 Hz and the callback is asked for whole buffers of that.
  b->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (b->device_ == 0) {
    // SDL's audio is left up for a later try: quitting it waits out the sleep of the thread that
    // watches for new devices, a tenth of a second of every start on a machine without sound.
    error = SDL_GetError();
    b.reset();
    return nullptr;
  }
  gOpen = true;
  SDL_PauseAudioDevice(b->device_, 0);
  return b;
}

SdlAudioBackend::SdlAudioBackend(SDL_AudioDeviceID device, int bufferFrames)
    : device_(device), sum_(std::size_t(bufferFrames) * kChannels) {}

SdlAudioBackend::~SdlAudioBackend() {
  if (device_ == 0) return;  // never opened
  SDL_CloseAudioDevice(device_);  // waits for the callback to return; the PCM goes after
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  gOpen = false;
  gAudioUp = false;
}

const SdlAudioBackend::Pcm& SdlAudioBackend::pcmFor(const ClipPtr& clip) {
  auto it = pcm_.find(clip.get());
  if (it != pcm_.end()) return it->second;
  Pcm p{clip, {}};
  p.data.reserve(clip->frames() * kChannels);
  for (std::size_t f = 0; f < clip->frames(); ++f)
    for (int side = 0; side < kChannels; ++side)
      p.data.push_back(toPcm(clip->samples[f * clip->channels + (clip->channels == 2 ? side : 0)]));
  // Built before it joins the map, so the callback never reads a vector being filled; the buffer
  // does not move when the entry moves in.
  return pcm_.emplace(clip.get(), std::move(p)).first->second;
}

SdlAudioBackend::Voice* SdlAudioBackend::find(VoiceId id) {
  auto it = std::find_if(voices_.begin(), voices_.end(), [id](const Voice& v) { return v.id == id; });
  return it == voices_.end() ? nullptr : &*it;
}

AudioBackend::VoiceId SdlAudioBackend::start(const ClipPtr& clip, float volume, bool loop) {
  if (clip->frames() == 0) return 0;  // nothing to hear, and a loop of nothing would never end
  const Pcm& pcm = pcmFor(clip);
  const VoiceId id = nextId_++;  // never reused, so a stale id cannot reach a newer voice
  Lock lock(device_);
  voices_.push_back(Voice{id, pcm.data.data(), clip->frames(), 0, clampVolume(volume), loop});
  return id;
}

void SdlAudioBackend::stop(VoiceId voice) {
  Lock lock(device_);
  if (Voice* v = find(voice)) {
    *v = voices_.back();
    voices_.pop_back();
  }
}

void SdlAudioBackend::setVolume(VoiceId voice, float volume) {
  Lock lock(device_);
  if (Voice* v = find(voice)) v->volume = clampVolume(volume);
}

void SdlAudioBackend::setPaused(bool paused) {
  Lock lock(device_);
  paused_ = paused;
}

std::size_t SdlAudioBackend::voiceCount() const {
  Lock lock(device_);
  return voices_.size();
}

// On SDL's audio thread, with the device locked: it only adds, and allocates nothing.
void SdlAudioBackend::callback(void* self, Uint8* stream, int bytes) {
  auto* out = reinterpret_cast<std::int16_t*>(stream);
  const std::size_t frames = std::size_t(bytes) / (sizeof(std::int16_t) * kChannels);
  auto& b = *static_cast<SdlAudioBackend*>(self);
  const std::size_t block = b.sum_.size() / kChannels;
  for (std::size_t done = 0; done < frames; done += block)
    b.mix(out + done * kChannels, std::min(block, frames - done));
}

void SdlAudioBackend::mix(std::int16_t* out, std::size_t frames) {
  const std::size_t n = frames * kChannels;
  std::fill_n(sum_.begin(), n, 0.0f);
  if (!paused_) {
    for (std::size_t i = 0; i < voices_.size();) {
      Voice& v = voices_[i];
      for (std::size_t f = 0; f < frames && v.at < v.frames; ++f) {
        for (int side = 0; side < kChannels; ++side) sum_[f * kChannels + side] += v.volume * v.pcm[v.at * kChannels + side];
        if (++v.at == v.frames && v.loop) v.at = 0;
      }
      if (v.at < v.frames) {
        ++i;
        continue;
      }
      v = voices_.back();  // ended: forgotten
      voices_.pop_back();
    }
  }
  for (std::size_t i = 0; i < n; ++i) out[i] = std::int16_t(std::clamp(std::lrint(sum_[i]), -32768L, 32767L));
}

bool openSoundDevice(AudioSystem& audio) {
  if (dynamic_cast<const SdlAudioBackend*>(&audio.backend())) return true;
  std::string reason;
  auto device = SdlAudioBackend::open(reason);
  if (!device) {
    log::warning("audio: no sound device (" + reason + "), running silent");
    return false;
  }
  audio.useBackend(std::move(device));
  log::info("audio: playing through SDL's audio device");
  return true;
}

}  // namespace hp
