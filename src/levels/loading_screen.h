#pragma once
// The loading screen: its own screen canvas above every screen and toast (below the
// advertisement panel), with a cover that takes the pointer while a scene is being
// loaded. Its ClipAnimation has the clip "Loading" (covering) and "Load"
// (uncovering); the level manager plays them and shows or hides the cover.
#include "platform/core/component.h"
#include "platform/core/engine.h"

// Marks the loading screen's root.
class LoadingScreenManager : public eng::Component {};

// Builds the screen ("LoadingScreen", covering) in the current scene build.
eng::Object& BuildLoadingScreen(eng::Engine& engine);
// Shows or hides the cover under the screen's root. A shown cover takes the pointer.
void SetLoadingScreenCovered(eng::Object& root, bool covered);
// The cover on its way out (the "Load" clip playing over the new scene) lets the
// pointer through, so a finger put down as the level appears reaches the joystick.
void SetLoadingScreenLeaving(eng::Object& root);
