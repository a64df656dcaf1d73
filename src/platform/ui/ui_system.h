#pragma once
// The UI plug-in of the engine. At PreUpdate (after the input system has latched
// the frame's pointer state) it fits screen canvases to the screen, runs the layout
// pass and dispatches the pointer: the topmost raycast target under the pointer
// gets enter/exit as the pointer moves, pointer-down on press, drag while held
// (after the drag threshold), pointer-up, click (released over the pressed
// element) and end-drag on release. Each event goes to the nearest object, from
// the hit element up through its parents, with a component that takes it.
// At LateUpdate it runs the layout pass again so that the dump sees this frame.
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/weak_ref.h"
#include "platform/input/input_system.h"
#include "platform/ui/canvas.h"
#include "platform/ui/pointer_events.h"

namespace eng {

class Canvas;
class Graphic;

class UISystem : public EngineSystem {
public:
    explicit UISystem(Engine& engine) : engine_(engine) { engine.TrackComponentsOfType<Canvas>(); }

    // Pixels the pointer moves from its press before a drag begins.
    float dragThreshold = 10.0f;

    void PreUpdate() override;
    void LateUpdate() override;
    void OnSceneUnloading() override;

    // Fits screen canvases and keeps every element's anchored position.
    void LayoutNow();
    // Root canvases, bottom first (by sorting order, then creation order).
    std::vector<Canvas*> RootCanvases() const;
    // The topmost active raycast-target graphic under a screen point, or nullptr.
    Graphic* Raycast(Vector2 screen) const;
    Object* hovered() const { return hovered_.empty() ? nullptr : hovered_.front().get(); }
    // The press under way ends without a click: for a gesture watched over other
    // elements (a flick) that the element under the pointer must not take as a tap.
    void CancelClick() { clickCancelled_ = true; }

private:
    using Chain = std::vector<WeakRef<Object>>;
    Chain ChainAt(Vector2 screen) const;
    void Hover(const Chain& now, PointerEventData& e);

    Engine& engine_;
    mutable std::vector<Canvas*> roots_;  // the last answer, reused
    mutable std::vector<const Object*> withCanvas_;  // scratch of RootCanvases, reused
    Chain hovered_;   // hit element first, then its parents
    Chain pressed_;   // chain under the pointer at press
    WeakRef<Object> dragTarget_;
    bool dragging_ = false;
    bool clickCancelled_ = false;
    Vector2 pressPosition_{};
};

// Adds the input system (if missing) and the UI system to an engine.
UISystem& InstallUI(Engine& engine);

}  // namespace eng
