#include "engine/audio/clip_synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <mutex>
#include <numbers>
#include <string>

namespace hp {

namespace {

const ClipRecipe kPlaceholder = {{Wave::Sine, 700, 700, 0.0f, 0.080f, 0.4f, 0.003f, 2}};

float envelope(const Note& n, float t) {
  if (t < n.attack) return t / n.attack;
  float rest = std::max(n.duration - n.attack, 1e-6f);
  float u = std::min((t - n.attack) / rest, 1.0f);
  // Held notes still fade over their last few milliseconds so they end without a click.
  float hold = std::min(1.0f, (n.duration - t) / 0.005f);
  return n.decay <= 0 ? hold : std::pow(1.0f - u, n.decay);
}

float oscillator(Wave w, double phase) {  // phase in cycles, [0, 1)
  switch (w) {
    case Wave::Sine: return float(std::sin(2 * std::numbers::pi * phase));
    case Wave::Triangle: return float(4 * std::abs(phase - 0.5) - 1);
    case Wave::Square: return phase < 0.5 ? 1.0f : -1.0f;
    case Wave::Saw: return float(2 * phase - 1);
    case Wave::Noise: break;
  }
  return 0;
}

// Adds one note into `out`. Noise comes from a fixed-seed generator so a recipe always sounds the same.
void render(const Note& n, std::vector<float>& out) {
  const double rate = AudioClip::kSampleRate;
  const auto first = std::size_t(n.start * rate);
  const auto count = std::size_t(n.duration * rate);
  std::uint32_t seed = 0x9E3779B9u;
  double phase = 0;
  float lowPassed = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const float t = float(i / rate);
    const double hz = n.fromHz * std::pow(double(n.toHz) / n.fromHz, t / n.duration);
    float v;
    if (n.wave == Wave::Noise) {
      seed = seed * 1664525u + 1013904223u;
      const float white = float(seed >> 8) / float(1 << 23) - 1.0f;
      const float k = float(1 - std::exp(-2 * std::numbers::pi * hz / rate));
      lowPassed += k * (white - lowPassed);
      v = lowPassed;
    } else {
      v = oscillator(n.wave, phase);
      phase += hz / rate;
      phase -= std::floor(phase);
    }
    out[first + i] += n.gain * envelope(n, t) * v;
  }
}

ClipPtr build(const ClipRecipe& r, std::string_view name) {
  double end = 0;
  for (const Note& n : r) end = std::max(end, double(n.start) + n.duration);
  auto clip = std::make_shared<AudioClip>();
  clip->name = std::string(name);
  clip->samples.assign(std::size_t(end * AudioClip::kSampleRate) + 1, 0.0f);
  for (const Note& n : r) render(n, clip->samples);
  for (float& s : clip->samples) s = std::clamp(s, -1.0f, 1.0f);
  return clip;
}

}  // namespace

// A recipe's sound comes out the same every time: it is made once per process and shared by every
// engine (self-play starts a fresh one for each game). A name given another recipe is made anew.
ClipPtr synthesizeClip(std::string_view name, const ClipRecipe& recipe) {
  struct Made {
    ClipRecipe recipe;
    ClipPtr clip;
  };
  static std::mutex guard;
  static std::map<std::string, Made, std::less<>> made;
  const std::lock_guard lock(guard);
  auto it = made.find(name);
  if (it == made.end()) it = made.emplace(std::string(name), Made{}).first;
  if (!it->second.clip || it->second.recipe != recipe) it->second = {recipe, build(recipe, name)};
  return it->second.clip;
}

ClipPtr placeholderClip(std::string_view name) { return build(kPlaceholder, name); }

}  // namespace hp
