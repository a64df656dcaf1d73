#pragma once
// The menu's wheel screen (UIType WheelOfFortuneSpin), hidden until the menu's wheel
// button opens it. Stable object names for scripts and tests: "WheelScreen",
// "Wheel", "Segment_<i>" (each with a "Glow" child), "WheelPointer",
// "SpinsAvailableText", "SpinButton", "PurchaseSpinButton", "WheelCloseButton".
#include "platform/core/engine.h"
#include "ui/scene_ui.h"
#include "wheel/wheel_data.h"

class WheelOfFortune;

// Builds the screen under the scene's canvas and registers it with the scene's
// UIService. The wheel's segments and tuning come from `data`.
WheelOfFortune& BuildWheelScreen(eng::Engine& engine, const SceneUI& ui, const WheelData& data);
