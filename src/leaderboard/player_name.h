#pragma once
// The rules of the player's name as it is entered: trimmed of white space at both
// ends, 1 to kMaxLength characters (code points), valid UTF-8, no control characters.
#include <optional>
#include <string>
#include <string_view>

namespace PlayerName {
inline constexpr size_t kMaxLength = 16;  // also the name field's character limit

// The trimmed name, or none with `whyNot` set to the refusal the player is shown.
std::optional<std::string> Check(std::string_view entered, std::string* whyNot = nullptr);
// Code points of valid UTF-8; text that is not valid UTF-8 counts as SIZE_MAX.
size_t CodePoints(std::string_view text);
// C0 and C1 controls and DEL.
bool HasControlCharacters(std::string_view text);
// The stored name (the storage entry Name) under the same rules as a typed one: none
// when no service or entry is there, when nothing is stored, or when the stored text
// breaks the rules (reported once, naming the entry: it then counts as no name).
std::optional<std::string> Stored();
}  // namespace PlayerName
