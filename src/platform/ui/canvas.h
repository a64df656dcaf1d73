#pragma once
// The root of a UI tree. A screen-space canvas covers the screen: its rectangle is
// the screen divided by the scale factor (a reference resolution scaled to the
// screen), and its world units are screen pixels, origin bottom left. By default the
// scale matches the side that is shorter for the reference (Expand), so the whole
// reference rectangle always fits, portrait or landscape, and the canvas only grows
// along the other side: what is laid out inside the reference rectangle and
// anchored to its parent's edges never leaves the screen. A world-space canvas is placed in the 3D scene like
// any object and keeps the size it is given (the enemies' health bars).
// Elements draw in hierarchy order (depth first); the last drawn is on top.
#include "platform/core/behaviour.h"
#include "platform/core/vector2.h"
#include "platform/input/input_system.h"
#include "platform/ui/rect_transform.h"

namespace eng {

class Canvas : public Behaviour {
public:
    enum class RenderMode { ScreenSpace, WorldSpace };

    RenderMode renderMode = RenderMode::ScreenSpace;
    enum class ScaleMode { Expand, MatchWidthOrHeight };

    // The portrait screen every game canvas is laid out for.
    static constexpr Vector2 kReferenceResolution{1080.0f, 1920.0f};

    Vector2 referenceResolution = kReferenceResolution;
    ScaleMode scaleMode = ScaleMode::Expand;
    // With MatchWidthOrHeight: 0 matches the width, 1 the height, between blends (on
    // a log scale).
    float matchWidthOrHeight = 0.5f;
    // Canvases with a higher order draw on top and get the pointer first.
    int sortingOrder = 0;

    RectTransform& rectTransform() const { return EnsureRect(gameObject()); }
    float scaleFactor() const { return scaleFactor_; }
    // The player's UI scale (the settings' ui.scale): multiplies the fitted scale
    // factor of every screen-space canvas, process-wide.
    static void SetUIScale(float scale);
    static float uiScale();
    // The scale factor a root screen-space canvas with these settings gets on this
    // screen, the player's UI scale included: for code that places things in a
    // canvas's units without holding the canvas (the headless runner's finger).
    static float FitScale(ScreenSize screen, Vector2 reference = kReferenceResolution,
                          ScaleMode mode = ScaleMode::Expand, float match = 0.5f);
    // Fits a screen-space canvas to the screen (the UI system does this every frame).
    void FitToScreen(ScreenSize screen);
    bool isRootCanvas() const;
    // Layout bookkeeping of the UI system: set by changes in the canvas's tree,
    // answered and cleared by the layout pass.
    void MarkLayoutDirty() { layoutDirty_ = true; }
    bool TakeLayoutDirty() {
        bool was = layoutDirty_;
        layoutDirty_ = false;
        return was;
    }

protected:
    void Awake() override;
    void OnEnable() override { layoutDirty_ = true; }

private:
    float scaleFactor_ = 1.0f;
    bool layoutDirty_ = true;
};

}  // namespace eng
