/*
 * Turns a reported hit into a short-lived number. HitUI clones textTemplate under this object,
 * hands the hit point to the follower and the amount to the text, then schedules the clone's
 * removal. Awake has to come first, as it fills in the template when none was set.
 */
#include "enemies/hit_text_spawner.h"

#include <fmt/format.h>

#include <string>

#include "platform/core/desktop_settings.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "ui/follow_realworld_in_ui.h"

namespace {
constexpr eng::Color kCriticalYellow{1.0f, 0.92156863f, 0.015686275f, 1.0f};
}  // namespace

void HitTextSpawner::Awake() {
    // A spawner that loses the claim leaves before registering, so it does not replace the first
    // one as the run's neighbour.
    if (!ClaimInstance(this)) return;
    RunNeighbour<RunHitText>::Register(*this);
    if (!textTemplate) textTemplate = DefaultTextTemplate();
}

void HitTextSpawner::HitUI(eng::Vector3 hitPos, int damageAmount, bool isCritic) {
    // Damage numbers off on the settings screen.
    if (!eng::DesktopSettings::Current().damageNumbers) return;
    eng::Object& number = engine().Instantiate(textTemplate, &gameObject());
    if (auto* follow = number.GetComponent<FollowRealworldInUI>()) follow->position = hitPos;
    if (auto* text = number.GetComponentInChildren<eng::Text>()) {
        // An ordinary hit keeps the colour its template gave the text.
        if (isCritic) text->color = kCriticalYellow;
        text->text = fmt::format("{}", damageAmount);
    }
    engine().Destroy(number, kLifeTime);
}

eng::Template HitTextSpawner::DefaultTextTemplate() {
    return {"HitText",
            [](eng::Object& root) {
                eng::EnsureRect(root).SetSizeDelta({120.0f, 60.0f});
                root.AddComponent<FollowRealworldInUI>();
                eng::Object& label = root.engine().CreateObject("Text", &root);
                auto& text = label.AddComponent<eng::Text>();
                text.fontSize = 44.0f;
                text.alignment = eng::TextAnchor::MiddleCenter;
                // Keeps the numbers from catching pointer input meant for the interface beneath
                // them.
                text.raycastTarget = false;
                text.wrap = false;
                text.rectTransform().StretchToParent();
            },
            {eng::Carried<FollowRealworldInUI>(), eng::Carried<eng::Text>("Text")}};
}
