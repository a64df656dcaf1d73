#pragma once
// One entry of a drop table (chests, bosses): the template to drop and its weight.
#include "platform/core/engine.h"

struct ItemReg {
    eng::Template item;
    // Relative weight, 0 or more.
    float chance = 0.0f;
};
