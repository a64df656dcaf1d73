#pragma once
// The gun shop of the between-waves screen: the run's coins, one card per gun the
// level offers, the two advertisement offers (double coins, full health). The screen
// itself (its title, the next-wave control and the freeze of game time) belongs to
// the HUD; this fills its content.
//
// Object names (stable, for the level runner's scripts and tests; see docs/tools.md,
// "Level screens"):
//   GunShop                 the content root (GunShopScreen)
//   ShopCoinText            the run's coins
//   GunCard_<gun>           one card per gun, the gun's name without spaces
//                           ("GunCard_Pistol", "GunCard_TwinPistol", "GunCard_SMG")
//   DoubleCoinsButton       the coin offer
//   RestoreHealthButton     the health offer
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/engine.h"
#include "platform/core/weak_ref.h"
#include "player/gun_manager.h"

class StateManager;
namespace eng {
class Text;
}

// Logs the screen's opening and closing and keeps its coin counter current.
class GunShopScreen : public eng::Behaviour {
public:
    eng::WeakRef<eng::Text> coinText;
    eng::WeakRef<StateManager> stateManager;  // StateManager::Instance() when unset

protected:
    void OnEnable() override;   // `gun_shop_opened`
    void OnDisable() override;  // `gun_shop_closed`

private:
    StateManager* Run();
    void ShowCoins(int coins);
    eng::WeakRef<StateManager> listeningTo_;
    int openedAt_ = -1;  // the wave whose end opened the screen
};

// The card's object name for a gun: "GunCard_" and the name without spaces.
std::string GunCardName(const std::string& gunName);

// Builds the shop under `content` (the between-waves screen's content area), a card
// for each gun of `guns` in their order.
GunShopScreen& BuildGunShop(eng::Engine& engine, eng::Object& content, const std::vector<GunRegister>& guns);
