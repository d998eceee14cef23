#pragma once
// One seeded generator per run: the same seed and the same inputs play the same game.
#include <cstdint>
#include <random>
#include <sstream>
#include <string>

namespace hp {

class Random {
 public:
  explicit Random(std::uint64_t seed = 1) : gen_(seed) {}
  void seed(std::uint64_t s) { gen_.seed(s); }
  // Uniform integer in [lo, hiExclusive); lo when the range is empty.
  int range(int lo, int hiExclusive) {
    if (hiExclusive <= lo) return lo;
    return std::uniform_int_distribution<int>(lo, hiExclusive - 1)(gen_);
  }
  // Uniform float in [lo, hi].
  float range(float lo, float hi) {
    if (hi <= lo) return lo;
    return std::uniform_real_distribution<float>(lo, hi)(gen_);
  }
  float value() { return range(0.0f, 1.0f); }
  std::uint64_t next() { return gen_(); }
  // The generator's whole state as text (decimal numbers and spaces), and back; false for a text
  // that is no such state (the generator is then left as it was).
  std::string state() const {
    std::ostringstream out;
    out << gen_;
    return out.str();
  }
  bool setState(const std::string& text) {
    std::istringstream in(text);
    std::mt19937_64 g;
    if (!(in >> g)) return false;
    gen_ = g;
    return true;
  }

 private:
  std::mt19937_64 gen_;
};

}  // namespace hp
