#pragma once
// A sound held in memory: interleaved float samples at the engine's one sample rate. Clips are
// immutable once made and shared between sources, so they travel as shared pointers to const.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace hp {

struct AudioClip {
  static constexpr int kSampleRate = 44100;  // every clip is at this rate; files are converted on load

  std::string name;
  int channels = 1;            // 1 mono, 2 stereo (interleaved) [Limit: 1 or 2]
  std::vector<float> samples;  // [-1, 1]

  std::size_t frames() const { return samples.size() / static_cast<std::size_t>(channels); }
  double length() const { return double(frames()) / kSampleRate; }  // seconds
};

using ClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace hp
