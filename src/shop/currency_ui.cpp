/*
 * Copies the stored gem balance as text into the counters found in the scene. Setup collects them
 * as weak references; UpdateUIs reads the balance once and writes it to those still alive. A
 * counter created after the last Setup is left out until Setup runs again.
 */
#include "shop/currency_ui.h"

#include <optional>
#include <string>

#include "persistence/storage_service.h"
#include "persistence/stored_counter.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/ui/text.h"

void CurrencyUIDataHolder::UpdateUI(const std::string& amount) {
    eng::Text* t = text.get();
    if (!t) t = gameObject().GetComponent<eng::Text>();
    if (!t) {
        eng::Log::Warningf("CurrencyUIDataHolder '{}': there is no text to show the gems in", gameObject().name());
        return;
    }
    t->text = amount;
}

void CurrencyUI::Awake() {
    // An instance that fails the claim stops here, so it never registers as the run's display.
    if (!ClaimInstance(this)) return;
    RunNeighbour<RunCurrencyDisplay>::Register(*this);
}

void CurrencyUI::OnEnable() { Setup(); }

void CurrencyUI::Start() {
    Setup();
    UpdateUIs();
}

void CurrencyUI::Setup() {
    storageService = StorageService::Instance();
    // OnEnable and Start both lead here; without the clear, each counter would be listed twice.
    uis.clear();
    for (CurrencyUIDataHolder* h : engine().FindObjectsOfType<CurrencyUIDataHolder>(/*includeInactive=*/true))
        if (!h->gameObject().isPendingRemoval()) uis.emplace_back(h);
}

StorageData* CurrencyUI::Entry() {
    StorageService* s = storageService.get();
    // Covers a reference that was never set or whose service is gone.
    if (!s) s = StorageService::Instance();
    return s ? s->GetData(StorageCommonKeyType::Currency) : nullptr;
}

void CurrencyUI::UpdateUIs() {
    StorageService* s = storageService.get();
    StoredCounter gems(s ? s : StorageService::Instance(), StorageCommonKeyType::Currency);
    if (!gems.Entry()) return;
    std::optional<int> stored = gems.ReadOrReport("CurrencyUI", "the counters keep their text");
    if (!stored) return;
    const std::string balance = std::to_string(*stored);
    for (const auto& ref : uis)
        if (CurrencyUIDataHolder* h = ref.get()) h->UpdateUI(balance);
}

void CurrencyUI::Refresh() {
    // A display awaiting removal still counts as an instance, hence the second check.
    if (CurrencyUI* display = Instance(); display && !display->gameObject().isPendingRemoval()) display->UpdateUIs();
}

CurrencyUI& CurrencyUI::Create(eng::Engine& engine) {
    return engine.CreateObject("CurrencyUI").AddComponent<CurrencyUI>();
}
