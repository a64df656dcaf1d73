/*
 * Each late update looks for a live boss and shows, names and fills the bar, or hides it. Awake
 * sets up the registries that this search walks.
 */
#include "ui/boss_health_bar.h"

#include <algorithm>
#include <cctype>

#include "enemies/boss.h"
#include "enemies/throw_enemy.h"
#include "platform/core/engine.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

std::string BossHealthBar::DisplayName(const std::string& kind) {
    std::string name = kind;
    // The cast matters: toupper is undefined for negative char values.
    for (char& c : name) c = c == '_' ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

void BossHealthBar::Awake() {
    engine().TrackComponentsOfType<Boss>();
    engine().TrackComponentsOfType<ThrowEnemy>();
    if (eng::Object* b = bar.get()) b->SetActive(false);
}

Enemy* BossHealthBar::LiveBoss() const {
    Enemy* found = nullptr;
    auto take = [&found](Enemy& e) {
        if (!found && e.IsLive()) found = &e;
    };
    // Boss is searched first, so a live one wins over any ThrowEnemy.
    engine().ForEachComponentOfType<Boss>(take);
    engine().ForEachComponentOfType<ThrowEnemy>(take);
    return found;
}

// After the frame's damage: the bar shows the health the frame ended with.
void BossHealthBar::LateUpdate() {
    Enemy* boss = LiveBoss();
    eng::Object* b = bar.get();
    if (!b) return;
    if (!boss) {
        if (b->activeSelf()) b->SetActive(false);
        // Forgetting the kind makes the next boss write its name again.
        shownKind_.clear();
        return;
    }
    if (!b->activeSelf()) b->SetActive(true);
    if (boss->kind != shownKind_) {
        shownKind_ = boss->kind;
        if (eng::Text* t = nameText.get()) t->text = DisplayName(boss->kind);
    }
    // 150 of 600 health fills 0.25; a starting health of zero shows an empty bar instead of
    // dividing by it.
    const float share = boss->startHealth > 0.0f ? std::clamp(boss->health / boss->startHealth, 0.0f, 1.0f) : 0.0f;
    if (eng::Image* f = fill.get()) f->SetFillAmount(share);
}
