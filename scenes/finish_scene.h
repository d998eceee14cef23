#pragma once
// The "Finish" scene: the results screen over the classroom.
#include <string>

#include "engine/core/engine.h"

namespace hp::scenes {

// `rateUsLink` is opened by the screen's rate-us button.
void buildFinish(Engine& e, const std::string& rateUsLink);

}  // namespace hp::scenes
