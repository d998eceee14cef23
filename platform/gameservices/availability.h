#pragma once

namespace hp::gameservices {

// How the game service answers this run.
enum class Availability {
  Online,
  Offline,  // it cannot be reached: every sign-in fails
  Failing,  // sign-in works, but every submission fails
};

}  // namespace hp::gameservices
