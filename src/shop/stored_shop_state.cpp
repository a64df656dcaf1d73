/*
 * Converts between stored item texts and typed values, and looks up one item's state in a list of
 * them. Parse refuses a malformed text as a whole, and Find passes over refused texts.
 */
#include "shop/stored_shop_state.h"

#include <charconv>

#include <fmt/format.h>

#include "platform/core/log.h"

namespace StoredShopState {

namespace {

std::optional<int> WholeNumber(std::string_view text) {
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops quietly at the first character that is no digit, so the end check is what
    // refuses "12x". A minus sign is accepted here, which is why Parse tests for negative ids
    // itself.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<Text> Parse(std::string_view text) {
    const size_t at = text.find(kSeparator);
    if (at == std::string_view::npos || text.find(kSeparator, at + 1) != std::string_view::npos) return std::nullopt;
    auto id = WholeNumber(text.substr(0, at));
    auto state = WholeNumber(text.substr(at + 1));
    if (!id || !state || *id < 0) return std::nullopt;
    auto s = ShopItemStateFromNumber(*state);
    if (!s) return std::nullopt;
    return Text{*id, *s};
}

std::string Format(int id, ShopItemState state) { return fmt::format("{}{}{}", id, kSeparator, static_cast<int>(state)); }

std::optional<ShopItemState> Find(const std::vector<std::string>& texts, int id, bool logMismatch) {
    if (id >= 0 && static_cast<size_t>(id) < texts.size())
        if (auto t = Parse(texts[static_cast<size_t>(id)]); t && t->id == id) return t->state;
    // Reached also when the id lies past the list or its text is unreadable, and logged even if
    // the scan below then finds the item.
    if (logMismatch) eng::Log::Error(kMismatchedId);
    for (const std::string& text : texts)
        if (auto t = Parse(text); t && t->id == id) return t->state;
    return std::nullopt;
}

}  // namespace StoredShopState
