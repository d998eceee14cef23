/*
 * Builds clips on first request and keeps them, and holds the list of voices that sources add to
 * and remove from. Each unpaused frame moves the voices on by real time and drops the finished
 * ones, telling the backend to stop them; the backend never reports an end itself. The two pause
 * flags halt this clock and, merged into one, the backend too, so sound and positions hold
 * together.
 */
#include "engine/audio/audio_system.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>

#include "engine/audio/audio_source.h"
#include "engine/audio/clip_synth.h"
#include "engine/audio/wav_file.h"
#include "engine/core/log.h"

namespace hp {

namespace {

constexpr std::size_t kMaxNameLength = 64;

// Names come from data files and become file names: nothing that could leave data/audio.
bool validName(std::string_view name) {
  if (name.empty() || name.size() > kMaxNameLength) return false;
  // Taking unsigned char matters: isalnum is undefined for the negative values a plain char can
  // hold.
  return std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isalnum(c) || c == '_' || c == '-'; });
}

}  // namespace

AudioSystem::AudioSystem(Engine& engine) : engine_(engine), backend_(std::make_unique<SilentBackend>()) {}

AudioSystem::~AudioSystem() = default;

// ---------------------------------------------------------------- clips

ClipPtr AudioSystem::clip(std::string_view name) {
  if (auto it = clips_.find(name); it != clips_.end()) return it->second;
  std::string key(name);
  ClipPtr made = makeClip(key);
  clips_.emplace(std::move(key), made);
  return made;
}

ClipPtr AudioSystem::makeClip(const std::string& name) {
  if (!validName(name)) {
    log::error("audio: bad clip name '" + outsideText(name, kMaxNameLength) + "' (use letters, digits, '_' and '-'); playing a beep");
    return placeholderClip(name);
  }
  const std::filesystem::path& root = engine_.paths().dataRoot;
  const std::filesystem::path file = root / "audio" / (name + ".wav");
  std::error_code ec;
  // The error_code overload keeps a failed lookup from throwing; it counts as no file. A file that
  // exists but will not load falls through to the recipe, not straight to the beep.
  if (!root.empty() && std::filesystem::exists(file, ec)) {
    std::string error;
    if (ClipPtr c = loadWavClip(file, name, error)) return c;
    log::error("audio: cannot read " + file.string() + " (" + error + "); using the built-in sound");
  }
  if (auto recipe = recipes_.find(name); recipe != recipes_.end()) return synthesizeClip(name, recipe->second);
  log::warning("audio: no clip named '" + name + "' (no " + file.string() + ", no built-in sound); playing a beep");
  return placeholderClip(name);
}

void AudioSystem::addRecipe(std::string name, ClipRecipe recipe) { recipes_.insert_or_assign(std::move(name), std::move(recipe)); }

// ---------------------------------------------------------------- device and pause

void AudioSystem::useBackend(std::unique_ptr<AudioBackend> backend) {
  // These ids came from the old backend and could name an unrelated voice in the new one; 0 is
  // ignored.
  for (Voice& v : voices_) v.id = 0;
  backend_ = std::move(backend);
  // The new backend has not been told of a pause already in force.
  applyPause();
}

void AudioSystem::setListenerPaused(bool paused) {
  listenerPaused_ = paused;
  applyPause();
}

void AudioSystem::setApplicationPaused(bool paused) {
  appPaused_ = paused;
  applyPause();
}

void AudioSystem::applyPause() { backend_->setPaused(listenerPaused_ || appPaused_); }

// ---------------------------------------------------------------- voices

void AudioSystem::beginFrame() {
  if (listenerPaused_ || appPaused_) return;
  const double dt = engine_.time().unscaledDeltaTime;
  std::erase_if(voices_, [&](Voice& v) {
    v.position += dt;
    const double length = v.clip->length();
    if (v.loop) {
      // Keeps the overshoot: a 2 s loop at 1.9 s goes to 0.2 s after a 0.3 s frame.
      v.position = std::fmod(v.position, length);
      return false;
    }
    if (v.position < length) return false;
    backend_->stop(v.id);
    return true;
  });
}

void AudioSystem::setVolumes(float master, float effects) {
  master_ = clampVolume(master);
  effects_ = clampVolume(effects);
  // mixedVolume leaves out the voice's own scale: source 0.5, effects 0.8 and master 0.5 give 0.2,
  // and a one-shot scaled by 0.5 is sent at 0.1.
  for (const Voice& v : voices_) backend_->setVolume(v.id, mixedVolume(*v.owner) * v.volumeScale);
}

float AudioSystem::mixedVolume(const AudioSource& owner) const { return owner.volume() * effects_ * master_; }

void AudioSystem::startVoice(const AudioSource& owner, ClipPtr clip, float volumeScale, bool loop, bool oneShot) {
  Voice v{&owner, std::move(clip), volumeScale, loop, oneShot};
  v.id = backend_->start(v.clip, mixedVolume(owner) * volumeScale, loop);
  voices_.push_back(std::move(v));
}

void AudioSystem::stopVoices(const AudioSource& owner, bool mainOnly) {
  std::erase_if(voices_, [&](const Voice& v) {
    if (v.owner != &owner || (mainOnly && v.oneShot)) return false;
    backend_->stop(v.id);
    return true;
  });
}

void AudioSystem::refreshVolume(const AudioSource& owner) {
  for (const Voice& v : voices_)
    if (v.owner == &owner) backend_->setVolume(v.id, mixedVolume(owner) * v.volumeScale);
}

bool AudioSystem::playing(const AudioSource& owner) const {
  return std::any_of(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.owner == &owner; });
}

double AudioSystem::position(const AudioSource& owner) const {
  // At most one voice per source is not a one-shot, since play() clears the old one first, so the
  // first match is the only one.
  for (const Voice& v : voices_)
    if (v.owner == &owner && !v.oneShot) return v.position;
  return 0;
}

}  // namespace hp
