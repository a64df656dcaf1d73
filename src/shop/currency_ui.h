#pragma once
// The scene's gem display: every gem counter of the scene (CurrencyUIDataHolder,
// active or not) shows the stored balance as stored, plain digits. At most one per
// scene (CurrencyUI::Instance(); a later one removes its own object); registered as
// the run's RunCurrencyDisplay, so the run's gem credits refresh it.
//
// Every screen that changes the balance stores it first and then calls UpdateUIs
// when an instance exists (CurrencyUI::Refresh does both checks).
#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/engine.h"
#include "platform/core/single_instance.h"
#include "platform/core/weak_ref.h"
#include "run/run_neighbours.h"

namespace eng {
class Text;
}
class StorageService;
class StorageData;

// One gem counter: a text that shows the balance.
class CurrencyUIDataHolder : public eng::Behaviour {
public:
    // The counter's text; empty: the Text on the holder's own object.
    eng::WeakRef<eng::Text> text;

    void UpdateUI(const std::string& amount);
};

class CurrencyUI : public eng::Behaviour, public RunCurrencyDisplay, public eng::SingleInstance<CurrencyUI> {
public:
    eng::WeakRef<StorageService> storageService;
    // Every gem counter of the scene, found by type, inactive ones included.
    std::vector<eng::WeakRef<CurrencyUIDataHolder>> uis;

    // Takes the storage service and finds the scene's counters again.
    void Setup();
    // Reads the stored balance once and writes its text into every counter. A balance
    // that cannot be read is logged and the counters keep what they show.
    void UpdateUIs() override;

    // UpdateUIs on the scene's display, when there is one.
    static void Refresh();
    // The display's object in the current scene build.
    static CurrencyUI& Create(eng::Engine& engine);

    void Awake() override;
    void OnEnable() override;
    void Start() override;

private:
    StorageData* Entry();
};
