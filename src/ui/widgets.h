#pragma once
// Element helpers for every screen the game builds (menu, backpack, settings, shops,
// wheel, leaderboard, the level's HUD and its screens): one place for the way an
// element, a label or a button is made, so every screen looks and lays out alike.
#include <string>

#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/text.h"

namespace widgets {

// Palette of the menu and the screens opened from it.
inline constexpr eng::Color kBackdrop{0.11f, 0.14f, 0.24f, 1.0f};
inline constexpr eng::Color kPanel{0.08f, 0.09f, 0.14f, 1.0f};
inline constexpr eng::Color kDim{0.0f, 0.0f, 0.0f, 0.78f};
inline constexpr eng::Color kPrimary{0.30f, 0.72f, 0.36f, 1.0f};
inline constexpr eng::Color kAccent{0.98f, 0.60f, 0.16f, 1.0f};
inline constexpr eng::Color kQuiet{0.30f, 0.33f, 0.42f, 1.0f};
inline constexpr eng::Color kGem{0.35f, 0.85f, 1.0f, 1.0f};
inline constexpr eng::Color kGold{1.0f, 0.84f, 0.25f, 1.0f};
inline constexpr eng::Color kWarning{0.95f, 0.25f, 0.25f, 1.0f};
inline constexpr eng::Color kMuted{0.75f, 0.78f, 0.85f, 1.0f};

// An element anchored at `anchor` of its parent (pivot the same point unless given),
// `size` wide and high, its pivot `pos` from the anchor.
eng::Object& Node(eng::Engine& e, const std::string& name, eng::Object& parent, eng::Vector2 anchor, eng::Vector2 size,
                  eng::Vector2 pos, eng::Vector2 pivot = {-1, -1});
// An element centred on its parent's centre, its centre `pos` from there.
eng::Object& Node(eng::Engine& e, const std::string& name, eng::Object& parent, eng::Vector2 size, eng::Vector2 pos);
// An element filling its parent.
eng::Object& Fill(eng::Engine& e, const std::string& name, eng::Object& parent);
// A scroll view `name` filling `parent` but for `top` and `bottom` (its units), and
// its empty content `contentName` (anchored to the view's top) to hold the rows; the
// caller sets the content's height to what the rows take.
eng::ScrollRect& ScrollList(eng::Engine& e, const std::string& name, eng::Object& parent, float top, float bottom,
                            const std::string& contentName);
// An image drawn as `shape` in `color`; `sprite` only names it for the tree dump.
eng::Image& AddImage(eng::Object& o, const std::string& sprite, eng::ImageShape shape, eng::Color color,
                     bool raycast = false);
// An image showing the SVG icon at `iconPath`, tinted by `tint` (white: as drawn);
// clear, drawing nothing, while the path is empty.
eng::Image& AddIcon(eng::Object& o, const std::string& sprite, const std::string& iconPath,
                    eng::Color tint = eng::Color::white());
eng::Text& AddText(eng::Object& o, const std::string& text, float fontSize,
                   eng::TextAnchor align = eng::TextAnchor::MiddleCenter, eng::Color color = eng::Color::white());
eng::Text& Label(eng::Engine& e, const std::string& name, eng::Object& parent, const std::string& text, float fontSize,
                 eng::Vector2 anchor, eng::Vector2 size, eng::Vector2 pos,
                 eng::TextAnchor align = eng::TextAnchor::MiddleCenter, eng::Color color = eng::Color::white());
// A label centred on its parent's centre.
eng::Text& Label(eng::Engine& e, const std::string& name, eng::Object& parent, const std::string& text, float fontSize,
                 eng::Vector2 size, eng::Vector2 pos, eng::TextAnchor align = eng::TextAnchor::MiddleCenter,
                 eng::Color color = eng::Color::white());
// The font size, at most `fontSize`, at which `text` fits on one line of `width`
// (by the active font metrics).
float FitFontSize(const std::string& text, float fontSize, float width);
// A button whose image takes the pointer, with its label in a "Text" child (none for
// an empty label). Its image is a rounded panel unless `shape` says otherwise.
eng::Button& MakeButton(eng::Engine& e, const std::string& name, eng::Object& parent, const std::string& label,
                        eng::Vector2 anchor, eng::Vector2 size, eng::Vector2 pos, eng::Color color,
                        float fontSize = 56.0f, eng::ImageShape shape = eng::ImageShape::RoundedPanel);

}  // namespace widgets
