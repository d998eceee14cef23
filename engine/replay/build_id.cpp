/*
 * Returns HP_BUILD_ID through a function, so callers need not include hp_build_id.h.
 */
#include "engine/replay/build_id.h"

#include "hp_build_id.h"

namespace hp::replay {

const char* buildId() { return HP_BUILD_ID; }

}  // namespace hp::replay
