/*
 * Builds an opaque full-screen cover with a centred label, on a canvas of its own, and later
 * switches that cover between blocking, hidden and letting the pointer through. The two setters
 * find it by name among the root's direct children, so it has to stay there and stay called
 * "Cover". The clips are only registered here; playing them is left to the caller.
 */
#include "levels/loading_screen.h"

#include "platform/core/object.h"
#include "platform/presentation/clip_animation.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace {

constexpr int kSortingOrder = 500;  // over screens (0) and toasts (100), under ads (1000)
constexpr float kClipLength = 0.35f;

}  // namespace

eng::Object& BuildLoadingScreen(eng::Engine& engine) {
    eng::Object& root = engine.CreateObject("LoadingScreen");
    root.AddComponent<LoadingScreenManager>();
    root.AddComponent<eng::Canvas>().sortingOrder = kSortingOrder;
    auto& clips = root.AddComponent<eng::ClipAnimation>();
    clips.AddClip("Loading", kClipLength);
    clips.AddClip("Load", kClipLength);

    eng::Object& cover = engine.CreateObject("Cover", &root);
    eng::EnsureRect(cover).StretchToParent();
    auto& image = cover.AddComponent<eng::Image>();
    image.sprite = "loading_cover";
    image.shape = eng::ImageShape::Rect;
    image.color = {0.08f, 0.10f, 0.16f, 1.0f};

    eng::Object& label = engine.CreateObject("Text", &cover);
    auto& rect = eng::EnsureRect(label);
    rect.SetSizeDelta({800, 160});
    auto& text = label.AddComponent<eng::Text>();
    text.text = "Loading...";
    text.fontSize = 64.0f;
    text.alignment = eng::TextAnchor::MiddleCenter;
    // The label lies over the cover, so it must not catch the pointer itself: the cover's own flag
    // then decides alone whether touches get through.
    text.raycastTarget = false;
    return root;
}

namespace {

// Visibility and pointer are separate arguments because a leaving cover is still drawn but no
// longer blocks.
void ForCover(eng::Object& root, bool covered, bool takesPointer) {
    for (eng::Transform* child : root.transform().children()) {
        eng::Object& cover = child->gameObject();
        if (cover.name() != "Cover") continue;
        if (auto* image = cover.GetComponent<eng::Image>()) image->raycastTarget = takesPointer;
        cover.SetActive(covered);
    }
}

}  // namespace

void SetLoadingScreenCovered(eng::Object& root, bool covered) { ForCover(root, covered, covered); }

void SetLoadingScreenLeaving(eng::Object& root) { ForCover(root, true, false); }
