#pragma once
// What the run asks of the level scene's other objects, each as a small interface
// that the neighbour's own class implements, and how the run finds them.
//
// A neighbour registers itself once it exists; the run looks it up at every call
// and, when none is registered (or it has been removed), the call does nothing:
//
//   class UIManager : public eng::Behaviour, public RunHud, public eng::SingleInstance<UIManager> {
//       void Awake() override {
//           if (!ClaimInstance(this)) return;
//           RunNeighbour<RunHud>::Register(*this);  // counts while this component lives
//       }
//   };
//
// A scene component is held by a weak reference, so its removal ends its
// registration by itself. A plain object (a test's stand-in) registers with
// RegisterPlain and stays registered while the returned token lives.
//
// The lists belong to the engine (Engine::Owned): a component counts in the engine
// that owns it, lookups see the current engine's only, and a new engine starts with
// none.
//
// [SECTION] Interfaces
// [SECTION] Registry
#include <algorithm>
#include <concepts>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/core/registration.h"
#include "platform/core/vector3.h"
#include "platform/core/weak_ref.h"

class StateManager;

// [SECTION] Interfaces

// The in-run heads-up display (UIManager): screens and bars the run switches and fills.
class RunHud {
public:
    virtual ~RunHud() = default;
    virtual void OnWin() = 0;                        // the win screen with the run's tallies
    virtual void OnLose() = 0;                       // the lose screen with the revive offer
    virtual void OnRevive() = 0;                     // back to the game screen after a revive
    virtual void ActivePerksShop() = 0;              // the between-waves screen (UIType PerksShop)
    virtual void ActiveCharacterUpgradeShop() = 0;   // the level-up screen (UIType UpgradeShop)
    virtual void DisableCharacterUpgradeShop() = 0;  // back to the Game screen after a card
    virtual void ShowBossComing() = 0;               // the BossComing banner of the boss wave
    virtual void UpdateHealthBar(float takenDamage) = 0;
    virtual void UpdateShield(float takenDamage) = 0;
    virtual void SetSpeedBarFill(float fill) = 0;  // SpeedBarImage, 0..1
    virtual void PlayRunButtonAnimation() = 0;     // runButtonAnimation, when the boost starts
    virtual void setHealthUI() = 0;                // both bars from the run's values (resumed run)
    // The HUD's own controls, for drivers without a finger (the level runner): each
    // does what pressing it does, screens included.
    virtual void OnHitPause() = 0;       // pause control: the run pauses, the Pause screen opens
    virtual void OnHitResume() = 0;      // resume control on the Pause screen
    virtual void OnStartNextWave() = 0;  // continue control of the between-waves screen
};

// One enemy spawner (EnemySpawner). The run calls every registered spawner whose
// object is active.
class RunSpawner {
public:
    virtual ~RunSpawner() = default;
    virtual void KillAllEnemies() = 0;  // every live enemy dies, with its normal drops
    virtual void StopAllEnemies() = 0;  // every enemy stops following the hero
    virtual void ActiveEnemies() = 0;   // every enemy follows the hero again
};

// The gun holder (GunManager).
class RunGuns {
public:
    virtual ~RunGuns() = default;
    virtual void ActiveGuns(bool active) = 0;  // both guns aim and fire, or stop
};

// The hero (PlayerController).
class RunHero {
public:
    virtual ~RunHero() = default;
    virtual void Poop() = 0;                     // death presentation; the state becomes Dead
    virtual void Revive() = 0;                   // the hero gets up and plays again
    virtual void SetRunParticle(bool play) = 0;  // the boost's runParticle effect
};

// The camera rig's shake (CameraShake.instance).
class RunCameraShake {
public:
    virtual ~RunCameraShake() = default;
    virtual void Shake() = 0;
};

// The floating damage numbers (HitTextSpawner.instance).
class RunHitText {
public:
    virtual ~RunHitText() = default;
    virtual void HitUI(eng::Vector3 position, int damage, bool critical) = 0;
};

// The in-run card manager (CardManager).
class RunCards {
public:
    virtual ~RunCards() = default;
    // Recomputes every upgradable value from the permanent upgrades and the cards held.
    virtual void CalculateUpgrades() = 0;
    // Deals a fresh choice of cards onto the level-up screen.
    virtual void GetRandomCards() = 0;
};

// The long-lived level manager (LevelManager.Instance).
class RunLevelManager {
public:
    virtual ~RunLevelManager() = default;
    virtual void CompleteLevel() = 0;           // the loaded level is completed and stored
    virtual bool isSavedGame() const = 0;       // the scene was opened to resume a saved run
    virtual void SetSavedGame(bool value) = 0;  // the run clears it when it does not resume
};

// The level scene's loader (LevelLoader.Instance).
class RunLevelLoader {
public:
    virtual ~RunLevelLoader() = default;
    virtual void loadRandomMap() = 0;  // shows one randomly chosen map (endless runs)
};

// The gem counters on screen (CurrencyUI.Instance), when the scene has them.
class RunCurrencyDisplay {
public:
    virtual ~RunCurrencyDisplay() = default;
    virtual void UpdateUIs() = 0;  // every counter shows the stored balance
};

// The interrupted-run record (GameData and its storage entries).
class RunSavedGame {
public:
    virtual ~RunSavedGame() = default;
    virtual bool IsGameSaved() = 0;
    // Writes the record from the run's current values.
    virtual void SaveCurrentGame(StateManager& run) = 0;
    // Reads the record and applies it to the run (StateManager::CurrentWave etc.).
    virtual void LoadSavedGame(StateManager& run) = 0;
    // Clears the record.
    virtual void ResetSavedData() = 0;
};

// [SECTION] Registry

// Ends a plain registration when destroyed (move-only).
using RunNeighbourToken = eng::Registration;

// The registered implementations of one interface, in registration order.
template <class I>
class RunNeighbour {
public:
    // Registers a scene component implementing I, in its engine, for as long as it
    // lives. Registering the same component twice keeps one entry.
    template <class C>
        requires std::derived_from<C, I> && std::derived_from<C, eng::Component>
    static void Register(C& component) {
        std::vector<Entry>& entries = EntriesOf(component.engine());
        // Dead entries go first: one that nothing looks up would otherwise keep its
        // component's memory (held by the weak reference) from run to run.
        Prune(entries);
        I* iface = &component;
        for (const Entry& e : entries)
            if (e.iface == iface) return;
        entries.push_back({eng::WeakRef<eng::Component>(&component), iface, false});
    }
    // Registers a plain implementation in the current engine until the token ends
    // (or Unregister). Throws std::logic_error when no engine runs.
    [[nodiscard]] static RunNeighbourToken RegisterPlain(I& impl) {
        std::shared_ptr<std::vector<Entry>>& list = eng::Engine::Current().Owned<List>().entries;
        list->push_back({{}, &impl, true});
        // The token may outlive the engine (a fixture's member): it holds the list weakly.
        return RunNeighbourToken([weak = std::weak_ptr<std::vector<Entry>>(list), p = &impl] {
            if (auto entries = weak.lock()) Erase(*entries, *p);
        });
    }
    // Ends `impl`'s registration in the current engine.
    static void Unregister(const I& impl) {
        if (std::vector<Entry>* entries = Current()) Erase(*entries, impl);
    }
    // The current engine's first registered implementation still alive (active or
    // not), else nullptr. Valid for the current call only.
    static I* Find() {
        std::vector<Entry>* entries = Current();
        if (!entries) return nullptr;
        Prune(*entries);
        return entries->empty() ? nullptr : entries->front().iface;
    }
    // Every registered implementation of the current engine still alive whose object
    // is active in the scene (plain ones always count), in registration order. Valid
    // for the current call only.
    static std::vector<I*> All() {
        std::vector<I*> out;
        std::vector<Entry>* entries = Current();
        if (!entries) return out;
        Prune(*entries);
        for (const Entry& e : *entries) {
            if (e.plain) {
                out.push_back(e.iface);
            } else if (eng::Component* c = e.component.get(); c && c->gameObject().activeInHierarchy()) {
                out.push_back(e.iface);
            }
        }
        return out;
    }
    // Entries the current engine keeps, dead ones not yet dropped included.
    static size_t KeptEntries() {
        std::vector<Entry>* entries = Current();
        return entries ? entries->size() : 0;
    }

private:
    struct Entry {
        eng::WeakRef<eng::Component> component;
        I* iface = nullptr;
        bool plain = false;
    };
    struct List {
        std::shared_ptr<std::vector<Entry>> entries = std::make_shared<std::vector<Entry>>();
    };
    static std::vector<Entry>& EntriesOf(eng::Engine& engine) { return *engine.Owned<List>().entries; }
    static std::vector<Entry>* Current() {
        eng::Engine* engine = eng::Engine::CurrentOrNull();
        return engine ? &EntriesOf(*engine) : nullptr;
    }
    static void Erase(std::vector<Entry>& entries, const I& impl) {
        std::erase_if(entries, [&](const Entry& e) { return e.iface == &impl; });
    }
    static void Prune(std::vector<Entry>& entries) {
        std::erase_if(entries, [](const Entry& e) { return !e.plain && !e.component.IsAlive(); });
    }
};

// Runs `fn` on the registered implementation of I, if there is one.
template <class I, class Fn>
void WithNeighbour(Fn&& fn) {
    if (I* n = RunNeighbour<I>::Find()) fn(*n);
}

// Runs `fn` on every registered implementation of I whose object is active.
template <class I, class Fn>
void ForEachNeighbour(Fn&& fn) {
    for (I* n : RunNeighbour<I>::All()) fn(*n);
}
