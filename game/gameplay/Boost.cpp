/*
 * Draws one of four kinds, as range leaves out its upper bound 4.
 */
#include "game/gameplay/Boost.h"

#include "engine/core/engine.h"

void Boost::awake() { type = BoostType(engine().random().range(0, 4)); }
