#pragma once
// The id of this build, as replays carry it: a replay plays the same game only in the build that
// recorded it (docs/replay-format.md says what goes into it).
namespace hp::replay {

const char* buildId();

}  // namespace hp::replay
