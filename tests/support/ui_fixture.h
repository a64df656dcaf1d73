#pragma once
// An engine with the input and UI systems on a 1080 × 1920 screen, a screen canvas
// at the reference resolution (scale 1, world units = pixels), and helpers to
// build elements and drive the pointer one frame at a time.
#include <string>

#include "platform/core/object.h"
#include "platform/input/input_system.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"
#include "support/engine_fixture.h"

namespace testing_support {

class UITest : public EngineTest {
protected:
    UITest() {
        ui = &eng::InstallUI(E());
        input = E().GetSystem<eng::InputSystem>();
        input->SetScreenSize(1080, 1920);
    }

    eng::Canvas& MakeCanvas(const std::string& name = "Canvas", int order = 0) {
        eng::Object& o = E().CreateObject(name);
        auto& c = o.AddComponent<eng::Canvas>();
        c.sortingOrder = order;
        c.FitToScreen(input->screen());
        return c;
    }

    // A centre-anchored element whose rectangle is [x, x+w] × [y, y+h] in the parent's
    // local space measured from the parent's bottom-left corner.
    eng::Object& MakeBox(const std::string& name, eng::Object& parent, float x, float y, float w, float h,
                         bool withImage = true) {
        eng::Object& o = E().CreateObject(name, &parent);
        auto& r = eng::EnsureRect(o);
        r.SetAnchors({0, 0}, {0, 0});
        r.SetPivot({0, 0});
        r.SetSizeDelta({w, h});
        r.SetAnchoredPosition({x, y});
        if (withImage) o.AddComponent<eng::Image>();
        return o;
    }

    void Press(eng::Vector2 p) { input->PointerPress(p); Frame(); }
    void MoveTo(eng::Vector2 p) { input->PointerMove(p); Frame(); }
    void Release(eng::Vector2 p) { input->PointerRelease(p); Frame(); }
    void Click(eng::Vector2 p) { Press(p); Release(p); }

    eng::UISystem* ui = nullptr;
    eng::InputSystem* input = nullptr;
};

}  // namespace testing_support
