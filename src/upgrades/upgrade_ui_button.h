#pragma once
// One upgrade on the upgrade panel: its title, the change its next level brings, the
// level's rarity and price, or the fully-upgraded view. A click buys the next level
// when the balance covers it. A level priced in advertisements with too few watched
// shows a rewarded advertisement (purpose Regular, which the ad layer counts), so the
// panel itself is where that count is earned.
//
//   UpgradeUIButton::UpdateAllUI() refreshes every upgrade button of the scene,
//   inactive ones included.
#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/weak_ref.h"
#include "platform/ui/color.h"
#include "upgrades/upgrade_data_object.h"

namespace eng {
class Image;
class Object;
class Text;
}  // namespace eng
class ToastSystem;
class UpgradeManager;
struct UpgradeRegister;

class UpgradeUIButton : public eng::Behaviour {
public:
    static constexpr const char* kFullyUpgraded = "This item is fully upgraded";
    static constexpr const char* kFailed = "Something went wrong. Please try again later";
    static constexpr const char* kNotEnoughGems = "Not enough Gems";
    static constexpr const char* kNoAd = "No ad is ready yet. Try again in a moment.";

    UpgradeDataObject DataAsset;
    eng::WeakRef<UpgradeManager> upgradeManager;  // UpgradeManager::Instance() on first use
    eng::WeakRef<ToastSystem> toastManager;       // the scene's toasts on first use
    eng::WeakRef<eng::Text> TitleText;
    eng::WeakRef<eng::Text> ChangeValueText;
    eng::WeakRef<eng::Text> RarityText;
    eng::WeakRef<eng::Text> PriceText;
    eng::WeakRef<eng::Text> LevelText;  // "LV 2/5": bought of all (optional)
    eng::WeakRef<eng::Object> PriceGameObject;
    eng::WeakRef<eng::Object> FullyUpgradeGameObject;
    eng::WeakRef<eng::Object> ChangeValueGameObject;
    eng::WeakRef<eng::Object> GemIcon;  // shown for a price in gems (optional)
    eng::WeakRef<eng::Object> AdIcon;   // shown for a price in advertisements (optional)
    // The plate behind the price: full colour when the balance covers it, dimmed when not.
    eng::WeakRef<eng::Image> PricePlate;
    eng::Color PricePlateColor{0.98f, 0.66f, 0.13f, 1.0f};

    // The register this button shows, taken again from the registry each time.
    UpgradeRegister* Register();
    void UpdateUI();
    void OnClick();

    static void UpdateAllUI();

protected:
    void Awake() override;  // binds OnClick to a Button on the same object
    void Start() override;
    void OnEnable() override;

private:
    void Toast(const std::string& message);
};
