/*
 * Asks fontconfig for the installed font closest to a family and style. The constructor loads a
 * private configuration; Find builds a pattern from the request, lets fontconfig complete and
 * match it, and copies the answer into a FontMatch, which owns its strings and outlives the
 * pattern.
 */
#include "platform/render/system_fonts.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>

namespace eng::render {

namespace {

bool SameName(const std::string& a, const std::string& b) {
    // The four-iterator form also compares lengths, so a mere prefix is no match.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

std::string StringOf(FcPattern* p, const char* object, int index = 0) {
    FcChar8* s = nullptr;
    // A missing entry gives an empty string, which ends the family loop in Find and rejects a
    // match without a file.
    return FcPatternGetString(p, object, index, &s) == FcResultMatch && s ? reinterpret_cast<const char*>(s) : "";
}

struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

}  // namespace

// The game's own configuration, not fontconfig's process-wide one, so nothing of it
// outlives the lookups.
struct SystemFonts::Config {
    FcConfig* fc = nullptr;
    ~Config() {
        if (fc) FcConfigDestroy(fc);
    }
};

bool FontMatch::IsFamily(const std::string& name) const {
    return std::any_of(families.begin(), families.end(), [&](const std::string& f) { return SameName(f, name); });
}

// A null result means the configuration could not be loaded; Find then answers none.
SystemFonts::SystemFonts() : config_(std::make_unique<Config>()) { config_->fc = FcInitLoadConfigAndFonts(); }

SystemFonts::~SystemFonts() = default;

std::optional<FontMatch> SystemFonts::Find(const std::string& family, bool bold, bool italic, bool color) const {
    if (!config_->fc) return std::nullopt;
    Pattern pattern(FcPatternCreate());
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    if (color) FcPatternAddBool(pattern.get(), FC_COLOR, FcTrue);
    // Both substitutions must run before FcFontMatch: the first applies the configuration's rules,
    // such as aliases, the second fills in what the pattern leaves open.
    FcConfigSubstitute(config_->fc, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    Pattern match(FcFontMatch(config_->fc, pattern.get(), &result));
    if (!match || result != FcResultMatch) return std::nullopt;
    FontMatch m;
    m.file = StringOf(match.get(), FC_FILE);
    if (m.file.empty()) return std::nullopt;
    for (int i = 0;; ++i) {
        std::string name = StringOf(match.get(), FC_FAMILY, i);
        if (name.empty()) break;
        m.families.push_back(name);
    }
    m.style = StringOf(match.get(), FC_STYLE);
    FcBool isColor = FcFalse;
    m.color = FcPatternGetBool(match.get(), FC_COLOR, 0, &isColor) == FcResultMatch && isColor;
    return m;
}

}  // namespace eng::render
