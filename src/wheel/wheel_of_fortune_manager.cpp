#include "wheel/wheel_of_fortune_manager.h"

#include <cstdint>
#include <stdexcept>
#include <string>

#include "persistence/storage_service.h"
#include "persistence/string_extensions.h"
#include "platform/core/object.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "ui/affordability.h"
#include "ui/toast_system.h"
#include "wheel/wheel_of_fortune_time_manager.h"

namespace PurchasedSpins {

namespace {
StorageData& Entry() {
    StorageService* s = StorageService::Instance();
    StorageData* d = s ? s->GetData(StorageCommonKeyType::WheelOfFortunePurchased) : nullptr;
    if (!d) throw std::runtime_error("WheelOfFortuneManager: no stored entry WheelOfFortunePurchased");
    return *d;
}
}  // namespace

int Read() {
    StorageData& d = Entry();
    // Absent (a store that never had its defaults written) counts as none earned.
    if (!d.Exists()) return 0;
    return Vantorel::CommonTools::StringExtensions::ToInt(d.Read());
}

void Write(int count) { Entry().Write(count); }

}  // namespace PurchasedSpins

namespace {

std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

}  // namespace

WheelOfFortuneTimeManager* WheelOfFortuneManager::TimeManager() {
    if (!spinTimeManager) spinTimeManager = engine().FindObjectOfType<WheelOfFortuneTimeManager>(true);
    return spinTimeManager.get();
}

void WheelOfFortuneManager::GetTotalSpinAvailable() {
    WheelOfFortuneTimeManager* tm = TimeManager();
    const int free = tm && tm->IsAvailable() ? 1 : 0;
    const int earned = PurchasedSpins::Read();
    // Earned spins accumulate without limit; the sum must not wrap.
    totalSpinAvailable = earned > 0 && free > 0 && earned == INT32_MAX ? INT32_MAX : free + earned;
}

bool WheelOfFortuneManager::IsSpinAvailable() {
    GetTotalSpinAvailable();
    return totalSpinAvailable > 0;
}

bool WheelOfFortuneManager::SpendSpin() {
    GetTotalSpinAvailable();
    if (totalSpinAvailable <= 0) return false;
    WheelOfFortuneTimeManager* tm = TimeManager();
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
    if (totalSpinAvailable == 0)
        if (ToastSystem* t = toastManager ? toastManager.get() : ToastSystem::Current()) t->PushToast(kLastSpinToast);
}

bool WheelOfFortuneManager::OnUsedSpin() {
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
