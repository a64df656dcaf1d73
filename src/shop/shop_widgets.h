#pragma once
// The screens between runs (outfit shop, upgrade panel, gem dialog) are made with the
// menu's element helpers, so they look and lay out like the rest of the menu; this
// adds the shop's own colours. Every control gets the name the caller gives it: those
// names are the stable handles of scripts and tests.
#include "ui/icon_catalogue.h"
#include "ui/widgets.h"

namespace shop_ui {

using widgets::AddIcon;
using widgets::AddImage;
using widgets::AddText;
using widgets::Fill;
using widgets::Label;
using widgets::MakeButton;
using widgets::Node;

inline constexpr eng::Color kBackdrop{0.10f, 0.12f, 0.19f, 1.0f};
inline constexpr eng::Color kPanel{0.17f, 0.20f, 0.30f, 1.0f};
inline constexpr eng::Color kPanelLight{0.24f, 0.28f, 0.40f, 1.0f};
inline constexpr eng::Color kButton{0.98f, 0.66f, 0.13f, 1.0f};
inline constexpr eng::Color kButtonQuiet{0.35f, 0.37f, 0.45f, 1.0f};
inline constexpr eng::Color kClose{0.9f, 0.3f, 0.3f, 1.0f};
inline constexpr eng::Color kEquip{0.30f, 0.70f, 0.35f, 1.0f};
inline constexpr eng::Color kGem{0.45f, 0.85f, 1.0f, 1.0f};
inline constexpr eng::Color kGold{1.0f, 0.84f, 0.25f, 1.0f};
inline constexpr eng::Color kAd{0.85f, 0.45f, 0.95f, 1.0f};

}  // namespace shop_ui
