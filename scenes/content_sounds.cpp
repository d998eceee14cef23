/*
 * Gives the audio system its sounds as recipes: a fixed table pairs a name with a list of notes,
 * and one pass hands the pairs to the AudioSystem. Scenes fetch a clip by the same name, as the
 * "Game" scene does with "clap" and "door_open", so a name changed here has to change there too.
 */
#include <string_view>
#include <vector>

#include "engine/audio/audio_system.h"
#include "scenes/content.h"

namespace hp::scenes {
namespace {

// A sound takes one note or several: "button" has a single one, while "alarm" strings four
// together.
struct Sound {
  // Views a string literal, which lives as long as the program. A name put together at run time
  // could not be kept this way.
  std::string_view name;
  ClipRecipe notes;
};

// Every sound the game names, for a build that ships no sound files.
const std::vector<Sound>& sounds() {
  using enum Wave;
  // Built on the first call and kept until the program ends, so the reference handed out stays
  // valid. Nothing here looks for a duplicate name; both entries would be passed on.
  static const std::vector<Sound> table = {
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

}  // namespace

void registerSounds(Engine& engine) {
  auto& audio = engine.system<AudioSystem>();
  // The std::string is spelled out because a string_view does not turn into one by itself. Name
  // and notes are passed in table order.
  for (const Sound& s : sounds()) audio.addRecipe(std::string(s.name), s.notes);
}

}  // namespace hp::scenes
