#pragma once
// The retry-connection overlay: a canvas over every screen that dims the game and
// says the connection is down, with a Retry button. It starts hidden; the
// connectivity check shows and hides it by activating its root object.
#include <functional>

#include "platform/core/engine.h"

// Builds the overlay under `parent` (inactive). `onRetry` runs when Retry is pressed.
eng::Object& BuildRetryConnectionOverlay(eng::Engine& engine, eng::Object* parent, std::function<void()> onRetry);
