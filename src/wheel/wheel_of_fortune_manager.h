#pragma once
// The reward wheel's spin counter: the free daily spin (when open) plus the spins
// earned by ads and not yet used, and the counter label of the wheel screen. The
// free spin is always used before an earned one.
#include "platform/core/behaviour.h"
#include "platform/core/weak_ref.h"
#include "platform/ui/color.h"

namespace eng {
class Image;
class Text;
}
class ToastSystem;
class WheelOfFortuneTimeManager;

class WheelOfFortuneManager : public eng::Behaviour {
public:
    static constexpr const char* kLastSpinToast =
        "this was your last spin. for More, Buy Some or Come Back Tomorrow for a FREE Spin. \U0001F642";

    eng::WeakRef<ToastSystem> toastManager;
    eng::WeakRef<WheelOfFortuneTimeManager> spinTimeManager;
    eng::WeakRef<eng::Text> spinsAvailableText;
    // The SPIN button's plate and label: bright while a spin is held, dimmed when none is.
    eng::WeakRef<eng::Image> spinButtonPlate;
    eng::WeakRef<eng::Text> spinButtonText;
    eng::Color spinButtonColor{0.30f, 0.70f, 0.35f, 1.0f};
    int totalSpinAvailable = 0;  // the last count; -1 after a spin used with none left

    // Recounts; true when the count is above 0. A stored earned count that is no
    // integer throws (the storage service's conversion).
    bool IsSpinAvailable();
    // Uses up one spin: recount, spend the free one or else one earned one, lower the
    // count, refresh the label, and tell the player when that was the last one.
    // True when a stored spin was spent.
    bool OnUsedSpin();
    // The two halves of OnUsedSpin, so the wheel can tell a spin that could not be
    // spent (it then does not turn): SpendSpin only writes (one stored value, durable
    // when it returns; a failed write throws); FinishUsedSpin lowers the count,
    // refreshes the label and pushes the last-spin toast.
    bool SpendSpin();
    void FinishUsedSpin();

    void UpdateUI();
    void UpdateData();

    void Start() override;
    void OnEnable() override;

private:
    void GetTotalSpinAvailable();
    WheelOfFortuneTimeManager* TimeManager();
};

// The stored spins earned by ads (WheelOfFortunePurchased), a StoredCounter: throws
// on a damaged text and writes nothing over it.
namespace PurchasedSpins {
int Read();
// Adds `count`, saturating; the value written.
int Add(int count);
void Write(int count);
}  // namespace PurchasedSpins
