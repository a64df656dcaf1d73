/*
 * Creates the shared UI base of a scene: a main canvas, the service object for its screens, and a
 * toast system with its own canvas. The returned struct points at these objects, and the main
 * canvas is left empty for the caller to fill.
 */
#include "ui/scene_ui.h"

#include "platform/core/object.h"
#include "platform/ui/canvas.h"
#include "ui/toast_prefab.h"
#include "ui/toast_system.h"
#include "ui/ui_service.h"

SceneUI BuildSceneUI(eng::Engine& engine, float toastLifeTime) {
    SceneUI s;
    s.canvas = &engine.CreateObject("Canvas");
    s.canvas->AddComponent<eng::Canvas>();
    s.uiService = &engine.CreateObject("UIService").AddComponent<UIService>();
    // Toasts draw over every screen: their own canvas, ordered on top.
    eng::Object& toastCanvas = engine.CreateObject("ToastCanvas");
    toastCanvas.AddComponent<eng::Canvas>().sortingOrder = 100;
    s.toasts = &engine.CreateObject("ToastSystem").AddComponent<ToastSystem>();
    s.toasts->Canvas = &toastCanvas;
    s.toasts->ToastPrefab = MakeToastPrefab();
    s.toasts->totalLifeTime = toastLifeTime;
    return s;
}
