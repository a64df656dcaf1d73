/*
 * Grants and describes the prize of one wheel segment and animates the winning one. The prize type
 * selects both the stored counter that grows and the wording of the toast and banner.
 * PlayAnimation puts a SegmentHighlight on the segment's object, whose Update then pulses it each
 * frame until DisableAnimation stops it and resets the scales.
 */
#include "wheel/wheel_of_fortune_item.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "persistence/stored_counter.h"
#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "ui/toast_system.h"

namespace {

constexpr float kTwoPi = 6.28318530718f;

// Looks at direct children only and takes the first match. Null when there is none, which callers
// accept.
eng::Object* GlowOf(eng::Object& o) {
    for (eng::Transform* c : o.transform().children())
        if (c->gameObject().name() == "Glow") return &c->gameObject();
    return nullptr;
}

// A damaged count throws to the spin's boundary and is left as it is.
void AddStored(StorageCommonKeyType key, int amount) { StoredCounter(key).Add(amount); }

}  // namespace

// [SECTION] Highlight

void SegmentHighlight::Play() {
    playing_ = true;
    t_ = 0.0f;
}

// Leaves the scale wherever the pulse had it; DisableAnimation puts it back.
void SegmentHighlight::Stop() { playing_ = false; }

void SegmentHighlight::Update() {
    if (!playing_) return;
    t_ += eng::Time::unscaledDeltaTime();
    const float wave = std::sin(t_ * frequency * kTwoPi);
    // Maps the wave from -1..1 to 1..1 + pulse, so the segment does not shrink below its own size.
    // A pulse of 0.1 starts at 1.05 and peaks at 1.1.
    const float s = 1.0f + pulse * (0.5f + 0.5f * wave);
    transform().SetLocalScale({s, s, 1});
    if (eng::Object* glow = GlowOf(gameObject())) {
        const float g = 1.0f + 0.1f * wave;
        glow->transform().SetLocalScale({g, g, 1});
    }
}

// [SECTION] Prize

void WheelOfFortuneItem::GrantPrise() const {
    switch (priseType) {
        case PriseType::FreeRevive: AddStored(StorageCommonKeyType::FreeRevive, 1); break;
        case PriseType::Gems: AddStored(StorageCommonKeyType::Currency, gemsAmount); break;
        // A Null prize writes nothing to storage.
        default: break;
    }
}

std::string WheelOfFortuneItem::PriseToast() const {
    switch (priseType) {
        case PriseType::FreeRevive: return kFreeReviveToast;
        case PriseType::Gems: {
            std::string text = kGemsToast;
            // kGemsToast must contain "{0}": without it, find returns npos and replace throws.
            text.replace(text.find("{0}"), 3, std::to_string(gemsAmount));
            return text;
        }
        case PriseType::Null: return kNullToast;
    }
    return {};
}

std::string WheelOfFortuneItem::PriseBanner() const {
    switch (priseType) {
        case PriseType::FreeRevive: return "FREE REVIVE!";
        case PriseType::Gems: return "+" + std::to_string(gemsAmount) + " GEMS";
        case PriseType::Null: return "NO LUCK THIS TIME";
    }
    return {};
}

void WheelOfFortuneItem::CollectPrise(ToastSystem* toastManager) const {
    // Granted first, so a write that throws shows no toast.
    GrantPrise();
    const std::string text = PriseToast();
    if (toastManager && !text.empty()) toastManager->PushToast(text);
}

void WheelOfFortuneItem::PlayAnimation() const {
    eng::RectTransform* r = rectTransform.get();
    if (!r) return;
    auto* h = r->gameObject().GetComponent<SegmentHighlight>();
    // The component is added at the first win and reused afterwards.
    if (!h) h = &r->gameObject().AddComponent<SegmentHighlight>();
    h->Play();
    // DisableAnimation shrinks the glow to nothing, so it has to be brought back to full size
    // here.
    if (eng::Object* glow = GlowOf(r->gameObject())) glow->transform().SetLocalScale({1, 1, 1});
}

void WheelOfFortuneItem::DisableAnimation() const {
    eng::RectTransform* r = rectTransform.get();
    if (!r) return;
    if (auto* h = r->gameObject().GetComponent<SegmentHighlight>()) h->Stop();
    r->transform().SetLocalScale({1, 1, 1});
    if (eng::Object* glow = GlowOf(r->gameObject())) glow->transform().SetLocalScale({0, 0, 0});
}
