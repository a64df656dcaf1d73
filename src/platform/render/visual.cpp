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
    return it == table.end() ? kNoVisuals : it->second;
}

size_t Visual::CountIn(const Engine& engine, VisualShape s) {
    size_t n = 0;
    for (const Visual* v : ActiveIn(engine))
        if (v->shape == s) ++n;
    return n;
}

void Visual::OnEnable() {
    if (!animator) animator.Reset(GetComponentInParent<Animator>(true));
    drawState_.trail.clear();
    drawState_.trailAge.clear();
    Register();
}

void Visual::OnDisable() { Unregister(); }

Visual::~Visual() { Unregister(); }

void Visual::Register() {
    if (registeredIn_) return;
    registeredIn_ = &engine();
    auto& list = VisualTable()[registeredIn_];
    registryIndex_ = list.size();
    list.push_back(this);
}

void Visual::Unregister() {
    if (!registeredIn_) return;
    auto& table = VisualTable();
    auto it = table.find(registeredIn_);
    if (it != table.end()) {
        auto& list = it->second;
        // Swap the last visual into this slot.
        Visual* last = list.back();
        list[registryIndex_] = last;
        last->registryIndex_ = registryIndex_;
        list.pop_back();
        if (list.empty()) table.erase(it);
    }
    registeredIn_ = nullptr;
}

// [SECTION] Lighting

Lighting* Lighting::ActiveIn(const Engine& engine) {
    auto& table = LightingTable();
    auto it = table.find(&engine);
    return it == table.end() || it->second.empty() ? nullptr : it->second.front();
}

void Lighting::OnEnable() {
    if (registeredIn_) return;
    registeredIn_ = &engine();
    LightingTable()[registeredIn_].push_back(this);
}

void Lighting::OnDisable() {
    if (!registeredIn_) return;
    auto& table = LightingTable();
    auto it = table.find(registeredIn_);
    if (it != table.end()) {
        std::erase(it->second, this);
        if (it->second.empty()) table.erase(it);
    }
    registeredIn_ = nullptr;
}

Lighting::~Lighting() { OnDisable(); }

}  // namespace eng
