#pragma once
// The outfit shop's screen: three panels (common skins, special skins, the permanent
// upgrades) and the common-skins control, which shows while another panel is open.
// Each time the screen opens it shows the special-skins panel when only special
// skins are worn, else the common one, unless a panel was asked for (OpenOn).
#include <optional>

#include "platform/core/behaviour.h"
#include "platform/core/weak_ref.h"

namespace eng {
class Object;
}
class ShopManager;

class ShopUiManager : public eng::Behaviour {
public:
    enum class Panel { CommonSkins, SpecialSkins, Upgrades };

    eng::WeakRef<ShopManager> shopManager;
    eng::WeakRef<eng::Object> commonSkinsPanel;
    eng::WeakRef<eng::Object> specialSkinsPanel;
    eng::WeakRef<eng::Object> upgradePanel;
    eng::WeakRef<eng::Object> commonSkinsButton;

    void OpenSpecialSkinsPanel();
    void OpenCommonSkinsPanel();
    void OpenUpgradePanel();
    void Open(Panel panel);
    // The panel the next opening of the screen shows (once).
    void OpenOn(Panel panel) { requested_ = panel; }
    std::optional<Panel> current() const { return current_; }

protected:
    void OnEnable() override;

private:
    std::optional<Panel> requested_;
    std::optional<Panel> current_;
};
