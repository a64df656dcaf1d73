#pragma once
// The UI every scene that shows screens starts with: a screen canvas ("Canvas"),
// the scene's UIService and its ToastSystem (with the standard toast panel).
// Screens are added under the canvas and registered with the service.
#include "platform/core/engine.h"

class UIService;
class ToastSystem;

struct SceneUI {
    eng::Object* canvas = nullptr;
    UIService* uiService = nullptr;
    ToastSystem* toasts = nullptr;
};

// Call from a scene builder. The toast life time is the scene's choice.
SceneUI BuildSceneUI(eng::Engine& engine, float toastLifeTime = 3.0f);
