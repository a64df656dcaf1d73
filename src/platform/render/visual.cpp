/*
 * Keeps a list of enabled visuals and one of enabled lightings for each engine, which ActiveIn
 * reads. Enabling a component appends it to its engine's list; disabling or destroying it takes it
 * out, and an emptied list leaves the table. A registered visual always sits at the index held in
 * its own slot.
 */
#include "platform/render/visual.h"

#include <unordered_map>

#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/presentation/animator.h"

namespace eng {

namespace {

// Per engine, the active visuals; each visual knows its slot, so adding and
// removing cost O(1) and the renderer never walks the scene.
std::unordered_map<const Engine*, std::vector<Visual*>>& VisualTable() {
    static std::unordered_map<const Engine*, std::vector<Visual*>> table;
    return table;
}

std::unordered_map<const Engine*, std::vector<Lighting*>>& LightingTable() {
    static std::unordered_map<const Engine*, std::vector<Lighting*>> table;
    return table;
}

const std::vector<Visual*> kNoVisuals;

}  // namespace

// [SECTION] Visual

const std::vector<Visual*>& Visual::ActiveIn(const Engine& engine) {
    auto& table = VisualTable();
    auto it = table.find(&engine);
    // The reference points into the live table, so don't enable or disable visuals while walking
    // it: the list may reallocate, reorder or be erased.
    return it == table.end() ? kNoVisuals : it->second;
}

size_t Visual::CountIn(const Engine& engine, VisualShape s) {
    size_t n = 0;
    for (const Visual* v : ActiveIn(engine))
        if (v->shape == s) ++n;
    return n;
}

void Visual::OnEnable() {
    // An animator that is already set is kept; the search runs only when there is none.
    if (!animator) animator.Reset(GetComponentInParent<Animator>(true));
    // Old points are dropped so that no ribbon stretches from where the object was last disabled.
    drawState_.value.trail.clear();
    drawState_.value.trailAge.clear();
    Register();
}

void Visual::OnDisable() { Unregister(); }

Visual::~Visual() { Unregister(); }

void Visual::Register() {
    detail::RegistrySlot& s = slot_.value;
    // A non-null engine means already registered, which prevents a duplicate entry.
    if (s.engine) return;
    s.engine = &engine();
    auto& list = VisualTable()[s.engine];
    s.index = list.size();
    list.push_back(this);
}

void Visual::Unregister() {
    detail::RegistrySlot& s = slot_.value;
    if (!s.engine) return;
    auto& table = VisualTable();
    auto it = table.find(s.engine);
    if (it != table.end()) {
        auto& list = it->second;
        // Swap the last visual into this slot.
        Visual* last = list.back();
        // With [A, B, C] and A leaving, C moves to index 0, its slot is updated and the tail is
        // popped. If this visual is last, it just overwrites itself.
        list[s.index] = last;
        last->slot_.value.index = s.index;
        list.pop_back();
        if (list.empty()) table.erase(it);
    }
    s.engine = nullptr;
}

// [SECTION] Lighting

Lighting* Lighting::ActiveIn(const Engine& engine) {
    auto& table = LightingTable();
    auto it = table.find(&engine);
    // The earliest enabled lighting wins; std::erase keeps the order, so the next one takes over
    // when it leaves.
    return it == table.end() || it->second.empty() ? nullptr : it->second.front();
}

void Lighting::OnEnable() {
    if (registeredIn_.value) return;
    registeredIn_.value = &engine();
    LightingTable()[registeredIn_.value].push_back(this);
}

void Lighting::OnDisable() {
    if (!registeredIn_.value) return;
    auto& table = LightingTable();
    auto it = table.find(registeredIn_.value);
    if (it != table.end()) {
        std::erase(it->second, this);
        if (it->second.empty()) table.erase(it);
    }
    registeredIn_.value = nullptr;
}

Lighting::~Lighting() { OnDisable(); }

}  // namespace eng
