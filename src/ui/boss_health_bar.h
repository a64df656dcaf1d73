#pragma once
// The HUD's boss bar: while a boss lives (a summoning Boss or a ThrowEnemy, placed
// by the boss wave), `bar` is shown with the boss's name and its remaining health
// (health / starting health); with no live boss it is hidden. The component sits on
// an element that stays active, so it can show the bar again.
//
// The bosses are found through the engine's registries of Boss and ThrowEnemy
// (kept as they are added and removed), so a frame costs the bosses alive, not the
// scene. The name is the boss's kind id with its words in capitals ("grave_king" ->
// "GRAVE KING").
#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/weak_ref.h"

class Enemy;
namespace eng {
class Image;
class Object;
class Text;
}  // namespace eng

class BossHealthBar : public eng::Behaviour {
public:
    eng::WeakRef<eng::Object> bar;     // shown while a boss lives
    eng::WeakRef<eng::Image> fill;     // remaining health, left to right
    eng::WeakRef<eng::Text> nameText;  // the boss's name

    // "grave_king" -> "GRAVE KING".
    static std::string DisplayName(const std::string& kind);

    void Awake() override;
    void LateUpdate() override;

private:
    // The first live boss of the scene, or nullptr.
    Enemy* LiveBoss() const;
    std::string shownKind_;
};
