#pragma once
// The scene's toast queue: PushToast(message) is the one way the game tells the
// player something short. Toasts slide in from above the top edge of the canvas,
// stack below each other (oldest on top), live `totalLifeTime` seconds, fade and
// free their place, upon which the ones below move up. Everything runs on
// unscaled time, so toasts move and expire while the game is paused.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/engine.h"
#include "platform/core/weak_ref.h"
#include "platform/ui/rect_transform.h"
#include "ui/toast.h"

class ToastItem;

class ToastSystem : public eng::Behaviour {
public:
    float safeSpace = 100.0f;    // kept free below the top of the canvas
    float marginHight = 60.0f;   // extra height above a new toast's start position
    float speed = 300.0f;        // canvas units per second
    float totalLifeTime = 3.0f;  // seconds before a toast fades (scene data)
    eng::WeakRef<eng::Object> Canvas;  // parent of the panels; else the first canvas found
    eng::WeakRef<eng::RectTransform> CanvasRect;
    eng::Template ToastPrefab;   // the panel, carrying a ToastItem
    std::vector<std::shared_ptr<Toast>> toastQueue;  // live toasts, oldest first
    int totalToast = 0;          // pushed since start

    void PushToast(const std::string& message);
    // Distance from the canvas pivot to the line `safeSpace` below its top edge.
    float CanvasHeight() const;
    // Renumbers the queue and gives each toast its slot, top down.
    void UpdateLayout();

    // The toast system of the current scene, or nullptr (logged) when it has none.
    static ToastSystem* Current();
    // For long-lived services that have no scene reference: pushes to the current
    // scene's toast system; without one (between scenes) the message goes to the log.
    static void PushToCurrentScene(const std::string& message);

    void Update() override;

protected:
    void Awake() override;

private:
    bool ResolveCanvas();
    // `top` lowered until a stack that tall and half as wide, centred, overlaps no
    // shown screen close button (canvas units from the pivot).
    float TopClearOfCloseButtons(float top, float stackHeight, float halfWidth) const;
    // Gives each toast its slot from the heights UpdateLayout measured.
    void PlaceSlots();

    float stackHeight_ = 0.0f;     // the queue's panels, measured by UpdateLayout
    float stackHalfWidth_ = 0.0f;
};
