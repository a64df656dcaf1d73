/*
 * Counts the wheel's spins as one free daily spin, worth 0 or 1, plus the stored earned ones, and
 * shows the sum on the label and SPIN button. SpendSpin recounts from storage before it writes,
 * while FinishUsedSpin only lowers the cached totalSpinAvailable. FinishUsedSpin must therefore
 * follow SpendSpin with no recount in between, or the same spin is taken off twice.
 */
#include "wheel/wheel_of_fortune_manager.h"

#include <cstdint>
#include <stdexcept>
#include <string>

#include "persistence/stored_counter.h"
#include "platform/core/object.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "ui/affordability.h"
#include "ui/toast_system.h"
#include "wheel/wheel_of_fortune_time_manager.h"

namespace PurchasedSpins {

int Read() { return StoredCounter(StorageCommonKeyType::WheelOfFortunePurchased).Read(); }

int Add(int count) { return StoredCounter(StorageCommonKeyType::WheelOfFortunePurchased).Add(count); }

void Write(int count) { StoredCounter(StorageCommonKeyType::WheelOfFortunePurchased).Write(count); }

}  // namespace PurchasedSpins

namespace {

std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

}  // namespace

// A reference that is already set, as BuildWheelScreen does, is kept. The result can still be
// null, which callers count as no free spin.
WheelOfFortuneTimeManager* WheelOfFortuneManager::TimeManager() {
    if (!spinTimeManager) spinTimeManager = engine().FindObjectOfType<WheelOfFortuneTimeManager>(true);
    return spinTimeManager.get();
}

void WheelOfFortuneManager::GetTotalSpinAvailable() {
    WheelOfFortuneTimeManager* tm = TimeManager();
    const int free = tm && tm->IsAvailable() ? 1 : 0;
    const int earned = PurchasedSpins::Read();
    // Earned spins accumulate without limit; the sum must not wrap.
    totalSpinAvailable = StoredCounter::Saturate(free, earned);
}

bool WheelOfFortuneManager::IsSpinAvailable() {
    GetTotalSpinAvailable();
    return totalSpinAvailable > 0;
}

bool WheelOfFortuneManager::SpendSpin() {
    GetTotalSpinAvailable();
    if (totalSpinAvailable <= 0) return false;
    WheelOfFortuneTimeManager* tm = TimeManager();
    // While the free spin is open its own result is the answer: a false here does not fall through
    // to the earned spins.
    if (tm && tm->IsAvailable()) return tm->OnUsedDailySpin();
    const int earned = PurchasedSpins::Read();
    if (earned <= 0) return false;
    PurchasedSpins::Write(earned - 1);
    return true;
}

void WheelOfFortuneManager::FinishUsedSpin() {
    // Lowered in any case: a spin used with none left shows -1 (the no-spin label).
    if (totalSpinAvailable > INT32_MIN) totalSpinAvailable -= 1;
    UpdateUI();
    // Tested for exactly 0: going from 1 to 0 pushes the toast, going from 0 to -1 only shows the
    // no-spin label.
    if (totalSpinAvailable == 0)
        if (ToastSystem* t = toastManager ? toastManager.get() : ToastSystem::Current()) t->PushToast(kLastSpinToast);
}

bool WheelOfFortuneManager::OnUsedSpin() {
    // Storage comes first, so a write that throws leaves before the count is lowered.
    const bool spent = SpendSpin();
    FinishUsedSpin();
    return spent;
}

void WheelOfFortuneManager::UpdateUI() {
    eng::Text* label = spinsAvailableText.get();
    if (!label) return;
    const std::string text =
        totalSpinAvailable <= 0 ? "No Spin Available!" : std::to_string(totalSpinAvailable) + " Spin Available";
    label->text = Upper(text);
    affordability::Show(spinButtonText.get(), spinButtonPlate.get(), totalSpinAvailable > 0, spinButtonColor);
}

void WheelOfFortuneManager::UpdateData() {
    GetTotalSpinAvailable();
    UpdateUI();
}

void WheelOfFortuneManager::Start() { UpdateData(); }
void WheelOfFortuneManager::OnEnable() { UpdateData(); }
