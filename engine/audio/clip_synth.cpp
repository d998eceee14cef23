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

enum class Wave { Sine, Triangle, Square, Saw, Noise };

// One voice of a recipe. Tones sweep exponentially from `fromHz` to `toHz`; for noise the two are the
// cut-off of a one-pole low-pass filter, which is what tells a hiss from a thud.
struct Note {
  Wave wave;
  float fromHz, toHz;  // [Limit: > 0]
  float start;         // seconds from the clip's start [Limit: >= 0]
  float duration;      // seconds [Limit: > 0]
  float gain;          // peak level [Limit: 0..1]; the notes of a recipe add up, so keep the sum <= 1
  float attack;        // seconds of linear rise to the peak [Limit: < duration]
  float decay;         // shape of the fall after the attack: 0 holds, 1 linear, 3 and up percussive
};

struct Recipe {
  std::string_view name;
  std::vector<Note> notes;
};

const std::vector<Recipe>& recipes() {
  using enum Wave;
  static const std::vector<Recipe> table = {
      {"clap", {{Noise, 5000, 2500, 0.000f, 0.020f, 0.7f, 0.001f, 4},
                {Noise, 4500, 2000, 0.015f, 0.100f, 0.8f, 0.001f, 4}}},
      {"step", {{Noise, 700, 200, 0.000f, 0.070f, 0.7f, 0.002f, 3},
                {Sine, 120, 60, 0.000f, 0.060f, 0.4f, 0.002f, 3}}},
      {"door_open", {{Saw, 170, 260, 0.000f, 0.280f, 0.25f, 0.030f, 1},
                     {Noise, 1200, 600, 0.220f, 0.060f, 0.4f, 0.002f, 3}}},
      {"door_close", {{Sine, 130, 50, 0.000f, 0.180f, 0.6f, 0.002f, 3},
                      {Noise, 1800, 300, 0.000f, 0.090f, 0.4f, 0.001f, 3}}},
      {"notebook", {{Sine, 880, 880, 0.000f, 0.090f, 0.5f, 0.004f, 2},
                    {Sine, 1320, 1320, 0.080f, 0.220f, 0.5f, 0.004f, 2}}},
      {"pickup_slow", {{Triangle, 640, 180, 0.000f, 0.400f, 0.7f, 0.010f, 1}}},
      {"pickup_freeze", {{Sine, 1800, 2400, 0.000f, 0.060f, 0.35f, 0.003f, 2},
                         {Sine, 2000, 2700, 0.070f, 0.060f, 0.35f, 0.003f, 2},
                         {Triangle, 2400, 1100, 0.140f, 0.300f, 0.45f, 0.005f, 1}}},
      {"spray", {{Noise, 7000, 3000, 0.000f, 0.600f, 0.5f, 0.050f, 1}}},
      {"button", {{Square, 1000, 1000, 0.000f, 0.040f, 0.3f, 0.002f, 2}}},
      {"coins", {{Square, 988, 988, 0.000f, 0.080f, 0.3f, 0.002f, 0},
                 {Square, 1319, 1319, 0.080f, 0.300f, 0.3f, 0.002f, 2}}},
      {"mop", {{Noise, 900, 500, 0.000f, 0.800f, 0.35f, 0.080f, 0},
               {Sine, 70, 70, 0.000f, 0.800f, 0.2f, 0.080f, 0}}},
      {"jump_rope", {{Noise, 3000, 800, 0.000f, 0.120f, 0.4f, 0.030f, 2},
                     {Sine, 300, 150, 0.110f, 0.050f, 0.5f, 0.001f, 3},
                     {Noise, 3000, 800, 0.250f, 0.120f, 0.4f, 0.030f, 2},
                     {Sine, 300, 150, 0.360f, 0.050f, 0.5f, 0.001f, 3}}},
      {"alarm", {{Square, 880, 880, 0.000f, 0.200f, 0.3f, 0.005f, 0},
                 {Square, 660, 660, 0.200f, 0.200f, 0.3f, 0.005f, 0},
                 {Square, 880, 880, 0.400f, 0.200f, 0.3f, 0.005f, 0},
                 {Square, 660, 660, 0.600f, 0.200f, 0.3f, 0.005f, 0}}},
      {"win", {{Triangle, 523, 523, 0.000f, 0.130f, 0.6f, 0.005f, 1},
               {Triangle, 659, 659, 0.120f, 0.130f, 0.6f, 0.005f, 1},
               {Triangle, 784, 784, 0.240f, 0.130f, 0.6f, 0.005f, 1},
               {Triangle, 1047, 1047, 0.360f, 0.450f, 0.6f, 0.005f, 2}}},
      {"lose", {{Saw, 392, 370, 0.000f, 0.250f, 0.35f, 0.010f, 1},
                {Saw, 349, 330, 0.250f, 0.250f, 0.35f, 0.010f, 1},
                {Saw, 311, 220, 0.500f, 0.600f, 0.35f, 0.010f, 1}}},
      {"whistle", {{Sine, 2000, 2600, 0.000f, 0.150f, 0.5f, 0.020f, 0},
                   {Sine, 2600, 2450, 0.150f, 0.350f, 0.5f, 0.005f, 1}}},
  };
  return table;
}

const Recipe kPlaceholder = {"", {{Wave::Sine, 700, 700, 0.0f, 0.080f, 0.4f, 0.003f, 2}}};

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

ClipPtr build(const Recipe& r, std::string_view name) {
  double end = 0;
  for (const Note& n : r.notes) end = std::max(end, double(n.start) + n.duration);
  auto clip = std::make_shared<AudioClip>();
  clip->name = std::string(name);
  clip->samples.assign(std::size_t(end * AudioClip::kSampleRate) + 1, 0.0f);
  for (const Note& n : r.notes) render(n, clip->samples);
  for (float& s : clip->samples) s = std::clamp(s, -1.0f, 1.0f);
  return clip;
}

}  // namespace

// A built-in sound comes out the same every time: it is made once per process and shared by every
// engine (self-play starts a fresh one for each game).
ClipPtr synthesizeClip(std::string_view name) {
  static std::mutex guard;
  static std::map<std::string, ClipPtr, std::less<>> made;
  const std::lock_guard lock(guard);
  if (auto it = made.find(name); it != made.end()) return it->second;
  for (const Recipe& r : recipes())
    if (r.name == name) return made.emplace(std::string(name), build(r, name)).first->second;
  return nullptr;
}

ClipPtr placeholderClip(std::string_view name) { return build(kPlaceholder, name); }

std::vector<std::string_view> synthesizedClipNames() {
  std::vector<std::string_view> out;
  for (const Recipe& r : recipes()) out.push_back(r.name);
  return out;
}

}  // namespace hp
