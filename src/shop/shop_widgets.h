#pragma once
// Small builders for the screens between runs (outfit shop, upgrade panel, gem
// dialog): elements placed by anchor, size and position, images, labels and
// buttons with a "Text" label child. Every control gets the name the caller gives
// it: those names are the stable handles of scripts and tests.
#include <string>

#include "platform/core/engine.h"
#include "platform/core/vector2.h"
#include "platform/ui/color.h"
#include "platform/ui/text.h"

namespace eng {
class Button;
class Image;
class Object;
}  // namespace eng

namespace shop_ui {

// The palette of the screens between runs.
inline constexpr eng::Color kBackdrop{0.10f, 0.12f, 0.19f, 1.0f};
inline constexpr eng::Color kPanel{0.17f, 0.20f, 0.30f, 1.0f};
inline constexpr eng::Color kPanelLight{0.24f, 0.28f, 0.40f, 1.0f};
inline constexpr eng::Color kButton{0.98f, 0.66f, 0.13f, 1.0f};
inline constexpr eng::Color kButtonQuiet{0.35f, 0.37f, 0.45f, 1.0f};
inline constexpr eng::Color kEquip{0.30f, 0.70f, 0.35f, 1.0f};
inline constexpr eng::Color kGem{0.45f, 0.85f, 1.0f, 1.0f};
inline constexpr eng::Color kGold{1.0f, 0.84f, 0.25f, 1.0f};
inline constexpr eng::Color kAd{0.85f, 0.45f, 0.95f, 1.0f};

// An element anchored at `anchor` of its parent (its pivot the same point unless
// given), `size` wide and high, its pivot `pos` from the anchor.
eng::Object& Node(eng::Engine& e, const std::string& name, eng::Object& parent, eng::Vector2 anchor,
                  eng::Vector2 size, eng::Vector2 pos, eng::Vector2 pivot = {-1, -1});
// An element filling its parent.
eng::Object& Fill(eng::Engine& e, const std::string& name, eng::Object& parent);
eng::Image& AddImage(eng::Object& o, const std::string& sprite, eng::Color color, bool raycast = false);
eng::Text& AddText(eng::Object& o, const std::string& text, float fontSize,
                   eng::TextAnchor align = eng::TextAnchor::MiddleCenter, eng::Color color = eng::Color::white());
eng::Text& Label(eng::Engine& e, const std::string& name, eng::Object& parent, const std::string& text, float fontSize,
                 eng::Vector2 anchor, eng::Vector2 size, eng::Vector2 pos,
                 eng::TextAnchor align = eng::TextAnchor::MiddleCenter, eng::Color color = eng::Color::white());
// A button named `name` whose image catches the pointer, with its label in a "Text" child.
eng::Button& MakeButton(eng::Engine& e, const std::string& name, eng::Object& parent, const std::string& label,
                        eng::Vector2 anchor, eng::Vector2 size, eng::Vector2 pos, eng::Color color = kButton,
                        float fontSize = 48.0f);

}  // namespace shop_ui
