#pragma once
// The standard toast panel: a panel image that takes the pointer (press and release
// drive the flick), a wrapped message text and a close control.
#include "platform/core/engine.h"

// Panel width and font size are the panel's look; the defaults suit the
// 1080 × 1920 reference canvas.
eng::Template MakeToastPrefab(float width = 900.0f, float fontSize = 40.0f);
