#pragma once
#include "engine/core/component.h"

// Marks a scene's story object; it has no behaviour of its own.
class Story_Main : public hp::Component {};
