#include "engine/backends/sdl_mixer_backend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"

namespace hp {

namespace {

constexpr int kFirstChannels = 16;
bool gOpen = false;  // the mixer is one per process
bool gAudioUp = false;  // SDL's audio subsystem, once by this file

// Channel in the low half, a serial in the high half: an id outlives its channel's reuse harmlessly.
AudioBackend::VoiceId makeVoice(std::uint32_t serial, int channel) {
  return (AudioBackend::VoiceId(serial) << 32) | std::uint32_t(channel);
}

int mixVolume(float volume) { return int(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

}  // namespace

std::unique_ptr<SdlMixerBackend> SdlMixerBackend::open(std::string& error) {
  if (gOpen) {
    error = "the sound device is already open in this process";
    return nullptr;
  }
  if (!gAudioUp && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = SDL_GetError();
    return nullptr;
  }
  gAudioUp = true;
  // No allowed changes: SDL converts to the device, so chunks can always be 16-bit stereo at 44100 Hz.
  if (Mix_OpenAudioDevice(AudioClip::kSampleRate, AUDIO_S16SYS, 2, 1024, nullptr, 0) != 0) {
    // SDL's audio is left up for a later try: quitting it waits out the sleep of the thread that
    // watches for new devices, a tenth of a second of every start on a machine without sound.
    error = Mix_GetError();
    return nullptr;
  }
  gOpen = true;
  std::unique_ptr<SdlMixerBackend> b(new SdlMixerBackend());
  b->channelVoice_.assign(std::size_t(Mix_AllocateChannels(kFirstChannels)), 0);
  return b;
}

SdlMixerBackend::~SdlMixerBackend() {
  Mix_HaltChannel(-1);
  for (auto& [clip, c] : chunks_) Mix_FreeChunk(c.chunk);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  gOpen = false;
  gAudioUp = false;
}

Mix_Chunk* SdlMixerBackend::chunkFor(const ClipPtr& clip) {
  auto it = chunks_.find(clip.get());
  if (it != chunks_.end()) return it->second.chunk;
  Chunk c{clip, {}, nullptr};
  c.pcm.reserve(clip->frames() * 2);
  for (std::size_t f = 0; f < clip->frames(); ++f)
    for (int side = 0; side < 2; ++side) {
      float s = clip->samples[f * clip->channels + (clip->channels == 2 ? side : 0)];
      c.pcm.push_back(std::int16_t(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767)));
    }
  c.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(c.pcm.data()), Uint32(c.pcm.size() * sizeof(std::int16_t)));
  if (!c.chunk) return nullptr;
  // The vector's buffer does not move when the entry moves into the map.
  return chunks_.emplace(clip.get(), std::move(c)).first->second.chunk;
}

int SdlMixerBackend::freeChannel() {
  int ch = Mix_GroupAvailable(-1);
  if (ch >= 0) return ch;
  const int have = int(channelVoice_.size());
  channelVoice_.resize(std::size_t(Mix_AllocateChannels(have * 2)), 0);
  return int(channelVoice_.size()) > have ? have : -1;
}

int SdlMixerBackend::channelOf(VoiceId voice) const {
  const int ch = int(voice & 0xFFFFFFFFu);
  if (voice == 0 || ch >= int(channelVoice_.size()) || channelVoice_[std::size_t(ch)] != voice) return -1;
  return ch;
}

AudioBackend::VoiceId SdlMixerBackend::start(const ClipPtr& clip, float volume, bool loop) {
  Mix_Chunk* chunk = chunkFor(clip);
  const int ch = chunk ? freeChannel() : -1;
  if (ch >= 0) Mix_Volume(ch, mixVolume(volume));
  if (ch < 0 || Mix_PlayChannel(ch, chunk, loop ? -1 : 0) < 0) {
    log::warning("audio: cannot play '" + clip->name + "' (" + Mix_GetError() + "), it stays silent");
    return 0;
  }
  if (paused_) Mix_Pause(ch);
  const VoiceId id = makeVoice(nextSerial_++, ch);
  channelVoice_[std::size_t(ch)] = id;
  return id;
}

void SdlMixerBackend::stop(VoiceId voice) {
  if (int ch = channelOf(voice); ch >= 0) {
    Mix_HaltChannel(ch);
    channelVoice_[std::size_t(ch)] = 0;
  }
}

void SdlMixerBackend::setVolume(VoiceId voice, float volume) {
  if (int ch = channelOf(voice); ch >= 0) Mix_Volume(ch, mixVolume(volume));
}

void SdlMixerBackend::setPaused(bool paused) {
  paused_ = paused;
  if (paused)
    Mix_Pause(-1);
  else
    Mix_Resume(-1);
}

bool openSoundDevice(AudioSystem& audio) {
  if (dynamic_cast<const SdlMixerBackend*>(&audio.backend())) return true;
  std::string reason;
  auto device = SdlMixerBackend::open(reason);
  if (!device) {
    log::warning("audio: no sound device (" + reason + "), running silent");
    return false;
  }
  audio.useBackend(std::move(device));
  log::info("audio: playing through SDL_mixer");
  return true;
}

}  // namespace hp
